#include "platform/app/Message.h"

#include <cstring>
#include <variant>

namespace {

// A message held inside another one; copies are deep.
struct NestedMessage {
    std::unique_ptr<BMessage> message;
    explicit NestedMessage(const BMessage& from) : message(std::make_unique<BMessage>(from)) {}
    NestedMessage(const NestedMessage& other) : message(std::make_unique<BMessage>(*other.message)) {}
    NestedMessage& operator=(const NestedMessage& other) {
        message = std::make_unique<BMessage>(*other.message);
        return *this;
    }
};

using Value = std::variant<int32, int64, bool, float, const void*, std::string, BRect, BPoint, NestedMessage>;

} // namespace

struct BMessage::Field {
    std::string name;
    type_code type;
    std::vector<Value> values;
};

BMessage::BMessage() = default;
BMessage::BMessage(uint32 code) : what(code) {}
BMessage::BMessage(const BMessage& other) = default;
BMessage& BMessage::operator=(const BMessage& other) = default;
BMessage::~BMessage() = default;

BMessage::Field* BMessage::FindField(const char* name) {
    if (!name)
        return nullptr;
    for (Field& field : fFields)
        if (field.name == name)
            return &field;
    return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const {
    return const_cast<BMessage*>(this)->FindField(name);
}

template <typename T> status_t BMessage::Add(const char* name, type_code type, const T& value) {
    if (!name)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (!field) {
        fFields.push_back(Field{name, type, {}});
        field = &fFields.back();
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    field->values.emplace_back(value);
    return B_OK;
}

template <typename T> status_t BMessage::Find(const char* name, type_code type, int32 index, T* value) const {
    const Field* field = FindField(name);
    if (!field)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || size_t(index) >= field->values.size())
        return B_BAD_INDEX;
    if (value)
        *value = std::get<T>(field->values[index]);
    return B_OK;
}

status_t BMessage::AddInt32(const char* name, int32 value) {
    return Add(name, B_INT32_TYPE, value);
}
status_t BMessage::AddInt64(const char* name, int64 value) {
    return Add(name, B_INT64_TYPE, value);
}
status_t BMessage::AddBool(const char* name, bool value) {
    return Add(name, B_BOOL_TYPE, value);
}
status_t BMessage::AddFloat(const char* name, float value) {
    return Add(name, B_FLOAT_TYPE, value);
}
status_t BMessage::AddPointer(const char* name, const void* value) {
    return Add(name, B_POINTER_TYPE, value);
}
status_t BMessage::AddString(const char* name, const char* value) {
    return value ? Add(name, B_STRING_TYPE, std::string(value)) : B_BAD_VALUE;
}
status_t BMessage::AddString(const char* name, const std::string& value) {
    return Add(name, B_STRING_TYPE, value);
}
status_t BMessage::AddRef(const char* name, const entry_ref* ref) {
    return ref ? Add(name, B_REF_TYPE, ref->path) : B_BAD_VALUE;
}
status_t BMessage::FindRef(const char* name, entry_ref* ref) const {
    return FindRef(name, 0, ref);
}
status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const {
    return Find(name, B_REF_TYPE, index, ref ? &ref->path : nullptr);
}
status_t BMessage::AddRect(const char* name, BRect value) {
    return Add(name, B_RECT_TYPE, value);
}
status_t BMessage::AddPoint(const char* name, BPoint value) {
    return Add(name, B_POINT_TYPE, value);
}
status_t BMessage::AddMessage(const char* name, const BMessage* value) {
    return value ? Add(name, B_MESSAGE_TYPE, NestedMessage(*value)) : B_BAD_VALUE;
}

status_t BMessage::FindInt32(const char* name, int32* value) const {
    return Find(name, B_INT32_TYPE, 0, value);
}
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const {
    return Find(name, B_INT32_TYPE, index, value);
}
status_t BMessage::FindInt64(const char* name, int64* value) const {
    return Find(name, B_INT64_TYPE, 0, value);
}
status_t BMessage::FindBool(const char* name, bool* value) const {
    return Find(name, B_BOOL_TYPE, 0, value);
}
status_t BMessage::FindFloat(const char* name, float* value) const {
    return Find(name, B_FLOAT_TYPE, 0, value);
}
status_t BMessage::FindPointer(const char* name, void** value) const {
    return FindPointer(name, 0, value);
}
status_t BMessage::FindPointer(const char* name, int32 index, void** value) const {
    const void* found = nullptr;
    status_t status = Find(name, B_POINTER_TYPE, index, &found);
    if (status == B_OK && value)
        *value = const_cast<void*>(found);
    return status;
}
status_t BMessage::FindString(const char* name, const char** value) const {
    const Field* field = FindField(name);
    status_t status = Find<std::string>(name, B_STRING_TYPE, 0, nullptr);
    if (status == B_OK && value)
        *value = std::get<std::string>(field->values[0]).c_str();
    return status;
}
status_t BMessage::FindString(const char* name, std::string* value) const {
    return Find(name, B_STRING_TYPE, 0, value);
}
status_t BMessage::FindRect(const char* name, BRect* value) const {
    return Find(name, B_RECT_TYPE, 0, value);
}
status_t BMessage::FindPoint(const char* name, BPoint* value) const {
    return Find(name, B_POINT_TYPE, 0, value);
}
status_t BMessage::FindMessage(const char* name, BMessage* value) const {
    const Field* field = FindField(name);
    status_t status = Find<NestedMessage>(name, B_MESSAGE_TYPE, 0, nullptr);
    if (status == B_OK && value)
        *value = *std::get<NestedMessage>(field->values[0]).message;
    return status;
}

namespace {

// Replaces the first value of an existing field. The field type is deduced, as
// BMessage::Field is private to the class.
template <typename FieldT, typename T> status_t replace_first(FieldT* field, type_code type, T value) {
    if (field->type != type)
        return B_BAD_TYPE;
    field->values.front() = std::move(value);
    return B_OK;
}

} // namespace

status_t BMessage::ReplaceInt32(const char* name, int32 value) {
    Field* field = FindField(name);
    return field ? replace_first(field, B_INT32_TYPE, value) : AddInt32(name, value);
}

status_t BMessage::ReplaceBool(const char* name, bool value) {
    Field* field = FindField(name);
    return field ? replace_first(field, B_BOOL_TYPE, value) : AddBool(name, value);
}

status_t BMessage::ReplacePointer(const char* name, const void* value) {
    Field* field = FindField(name);
    return field ? replace_first(field, B_POINTER_TYPE, value) : AddPointer(name, value);
}

status_t BMessage::ReplaceString(const char* name, const char* value) {
    if (!value)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    return field ? replace_first(field, B_STRING_TYPE, std::string(value)) : AddString(name, value);
}

int32 BMessage::GetInt32(const char* name, int32 fallback) const {
    int32 value = fallback;
    FindInt32(name, &value);
    return value;
}

bool BMessage::GetBool(const char* name, bool fallback) const {
    bool value = fallback;
    FindBool(name, &value);
    return value;
}

const char* BMessage::GetString(const char* name, const char* fallback) const {
    const char* value = fallback;
    FindString(name, &value);
    return value;
}

bool BMessage::HasField(const char* name) const {
    return FindField(name) != nullptr;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const {
    const Field* field = FindField(name);
    if (!field)
        return B_NAME_NOT_FOUND;
    if (type)
        *type = field->type;
    if (count)
        *count = int32(field->values.size());
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const {
    int32 count = 0;
    for (const Field& field : fFields)
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    return count;
}

status_t BMessage::RemoveName(const char* name) {
    Field* field = FindField(name);
    if (!field)
        return B_NAME_NOT_FOUND;
    fFields.erase(fFields.begin() + (field - fFields.data()));
    return B_OK;
}

status_t BMessage::MakeEmpty() {
    fFields.clear();
    return B_OK;
}

bool BMessage::IsEmpty() const {
    return fFields.empty();
}

bool BMessage::WasDropped() const {
    return fWasDropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const {
    if (offset)
        *offset = fDropOffset;
    return fDropPoint;
}

bool BMessage::IsSourceRemote() const {
    return false;
}

void BMessage::SetDropInfo(BPoint screenPoint, BPoint offset) {
    fWasDropped = true;
    fDropPoint = screenPoint;
    fDropOffset = offset;
}

void BMessage::SetReturnAddress(BLooper* looper, BHandler* handler) {
    fReturnLooper = looper;
    fReturnHandler = handler;
}
