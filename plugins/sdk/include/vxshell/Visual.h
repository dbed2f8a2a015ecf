// The plug-in shell of the Vortaxis SDK: what a visual plug-in writes when it
// lets the shell do the rest. The shell makes the descriptor and the operation
// table, keeps each instance's turn limits (time and song count), its colour,
// its settings view, its own window in the separate chain and the about box.
// The plug-in states who it is (PluginInfo) and draws (a Visual subclass).
//
//   class Rings : public vxshell::Visual { ... DrawRGB32 ... };
//   const vxshell::PluginInfo kRings = {"sdk-rings", "Rings", "Rings by me\nContact: me@example.org\n",
//                                       [] { return std::unique_ptr<vxshell::Visual>(new Rings); }};
//   VORTAXIS_SHELL_PLUGIN(kRings)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"
#include "vxshell/Pixels.h"

struct plugin_descriptor;

namespace vxshell {

// One audio block as the engine hands it to the instance: `count` interleaved
// stereo values (left, right, ...) of the samples and of the engine's spectrum
// of the block. Both are read only and valid for the call only; either may be
// null when count is 0.
struct Block {
    const int16* samples = nullptr;
    const int16* spectrum = nullptr;
    int32 count = 0;
};

// A region to draw into: rows of size.width pixels follow each other with no
// gap, in `space` (B_CMAP8, B_RGB15, B_RGBA15, B_RGB16 or B_RGB32).
struct Picture {
    void* bits = nullptr;
    Size size;
    color_space space = B_NO_COLOR_SPACE;
};

// One text field a visual adds to the settings view, below the shell's own
// (song limit, time limit, colour). `name` is the control's name (unique in
// the view), `label` what the user reads, `value` the text shown.
struct Field {
    std::string name;
    std::string label;
    std::string value;
};

// What an instance draws. The shell holds one per instance, and calls every
// method with the instance locked (one thread at a time): the drawing from the
// render thread of the cell or of the separate chain, the settings from the
// instance window's thread. Draw functions must not block or call into the
// engine; allocate in Resize, not while drawing.
class Visual {
public:
    virtual ~Visual() = default;

    // The region's size and colour space changed (screen_modified, or the own
    // window's first frame). Size buffers here. The default does nothing.
    virtual void Resize(Size size, color_space space);

    // One block into a 32-bit picture: every pixel 0x00RRGGBB, all of the
    // region covered. `color` is the user's colour, 0xRRGGBBAA. The shell
    // converts the result exactly for 8, 15 and 16-bit pictures (see
    // Pixels.h). A visual that draws each space itself overrides Draw instead.
    virtual void DrawRGB32(uint32* pixels, Size size, const Block& block, uint32 color);

    // One block into the picture in its own colour space. Answers false for a
    // space it does not draw; the default draws every space through DrawRGB32.
    // The shell passes the region itself; `scratch` is a 32-bit buffer of
    // size.Pixels() words the shell owns, for visuals that convert.
    virtual bool Draw(const Picture& picture, const Block& block, uint32 color, uint32* scratch);

    // The visual's own settings fields, with their current values, appended
    // after the shell's. The default adds none.
    virtual void AddFields(std::vector<Field>& fields) const;
    // "Apply" with the fields as typed (same names, in the same order). Answers
    // an empty string and takes them, or a message for the user and changes
    // nothing: the view then stays open, shows the message and keeps what was
    // typed. The default accepts.
    virtual std::string ApplyFields(const std::vector<Field>& fields);

    // The player started another song: the signal the shell's song limit
    // counts. Called on the player's thread (the instance locked, so never
    // while drawing); it may allocate but must not block. A visual that
    // measures a song (its loudness, say) starts afresh here. The default
    // does nothing.
    virtual void SongChanged();
};

// Who the plug-in is. Static, constant data.
struct PluginInfo {
    // A unique identifier, e.g. "sdk-rings".
    const char* id;
    // Shown in the panel's lists, the own window's title and the about box.
    const char* name;
    // The panel's Plugin Info and the about box: a credit line and a contact
    // line, each ended by "\n".
    const char* credits;
    // One new visual per instance.
    std::unique_ptr<Visual> (*make)();
};

// [player's thread] The image's descriptor list for `info`; the same on every
// call. Used by VORTAXIS_SHELL_PLUGIN.
plugin_descriptor** PluginList(const PluginInfo& info);
// [main thread] The image started as a program: shows the about box.
int RunAsProgram(const PluginInfo& info);

} // namespace vxshell

// Defines the image's one export, get_plugin_list, and its main(), from one
// PluginInfo. Use once, at file scope, in one source of the image.
#define VORTAXIS_SHELL_PLUGIN(info)                                                                          \
    extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {                \
        return ::vxshell::PluginList(info);                                                                  \
    }                                                                                                        \
    int main(int, char**) {                                                                                  \
        return ::vxshell::RunAsProgram(info);                                                                \
    }
