#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/storage/Entry.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;

enum : type_code {
    B_ANY_TYPE = make_type_code('A', 'N', 'Y', 'T'),
    B_BOOL_TYPE = make_type_code('B', 'O', 'O', 'L'),
    B_INT32_TYPE = make_type_code('L', 'O', 'N', 'G'),
    B_INT64_TYPE = make_type_code('L', 'L', 'N', 'G'),
    B_FLOAT_TYPE = make_type_code('F', 'L', 'O', 'T'),
    B_POINTER_TYPE = make_type_code('P', 'N', 'T', 'R'),
    B_STRING_TYPE = make_type_code('C', 'S', 'T', 'R'),
    B_RECT_TYPE = make_type_code('R', 'E', 'C', 'T'),
    B_POINT_TYPE = make_type_code('B', 'P', 'N', 'T'),
    B_MESSAGE_TYPE = make_type_code('M', 'S', 'G', 'G'),
    B_REF_TYPE = make_type_code('R', 'R', 'E', 'F'),
};

// System message codes.
enum : uint32 {
    B_QUIT_REQUESTED = make_type_code('_', 'Q', 'R', 'Q'),
    B_KEY_DOWN = make_type_code('_', 'K', 'Y', 'D'),
    B_KEY_UP = make_type_code('_', 'K', 'Y', 'U'),
    B_MOUSE_DOWN = make_type_code('_', 'M', 'D', 'N'),
    B_MOUSE_UP = make_type_code('_', 'M', 'U', 'P'),
    B_MOUSE_MOVED = make_type_code('_', 'M', 'M', 'V'),
    B_WINDOW_ACTIVATED = make_type_code('_', 'A', 'C', 'T'),
    B_WINDOW_MOVED = make_type_code('_', 'W', 'M', 'V'),
    B_SCREEN_CHANGED = make_type_code('_', 'S', 'C', 'H'),
    B_SIMPLE_DATA = make_type_code('D', 'A', 'T', 'A'),
    // Files for the application to open ("refs"), as BApplication::RefsReceived
    // takes them.
    B_REFS_RECEIVED = make_type_code('_', 'R', 'R', 'C'),
};

// A `what` code and named, typed fields; each name holds one or more values of
// one type. Copies are deep.
class BMessage {
public:
    uint32 what = 0;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    ~BMessage();

    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddPointer(const char* name, const void* value);
    status_t AddString(const char* name, const char* value);
    status_t AddString(const char* name, const std::string& value);
    status_t AddRect(const char* name, BRect value);
    status_t AddPoint(const char* name, BPoint value);
    status_t AddMessage(const char* name, const BMessage* value);
    status_t AddRef(const char* name, const entry_ref* ref);

    // B_OK, or B_NAME_NOT_FOUND / B_BAD_TYPE / B_BAD_INDEX; the out value is untouched on error.
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindPointer(const char* name, void** value) const;
    status_t FindPointer(const char* name, int32 index, void** value) const;
    status_t FindString(const char* name, const char** value) const;
    status_t FindString(const char* name, std::string* value) const;
    status_t FindRect(const char* name, BRect* value) const;
    status_t FindPoint(const char* name, BPoint* value) const;
    status_t FindMessage(const char* name, BMessage* value) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;

    // Replace the first value of `name`, adding it when missing.
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplacePointer(const char* name, const void* value);
    status_t ReplaceString(const char* name, const char* value);

    // Convenience getters answering `fallback` when the field is missing.
    int32 GetInt32(const char* name, int32 fallback) const;
    bool GetBool(const char* name, bool fallback) const;
    const char* GetString(const char* name, const char* fallback) const;

    bool HasField(const char* name) const;
    status_t GetInfo(const char* name, type_code* type, int32* count) const;
    int32 CountNames(type_code type = B_ANY_TYPE) const;
    status_t RemoveName(const char* name);
    status_t MakeEmpty();
    bool IsEmpty() const;

    // Drag and drop: set by the window server on a message delivered by a drop.
    bool WasDropped() const;
    BPoint DropPoint(BPoint* offset = nullptr) const;
    // True when the message came from another application; in one process, never.
    bool IsSourceRemote() const;

    // The looper and handler that posted or dropped it, when known.
    BLooper* ReturnLooper() const { return fReturnLooper; }
    BHandler* ReturnHandler() const { return fReturnHandler; }

    // Set by the platform: marks a drop and where it happened (screen coordinates),
    // and the offset of the grab point inside the dragged image.
    void SetDropInfo(BPoint screenPoint, BPoint offset);
    void SetReturnAddress(BLooper* looper, BHandler* handler);

private:
    struct Field;
    std::vector<Field> fFields;
    bool fWasDropped = false;
    BPoint fDropPoint;
    BPoint fDropOffset;
    BLooper* fReturnLooper = nullptr;
    BHandler* fReturnHandler = nullptr;

    Field* FindField(const char* name);
    const Field* FindField(const char* name) const;
    template <typename T> status_t Add(const char* name, type_code type, const T& value);
    template <typename T> status_t Find(const char* name, type_code type, int32 index, T* value) const;
};
