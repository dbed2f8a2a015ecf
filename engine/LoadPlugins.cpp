// Visual plug-ins are found by place: every entry of "FFT Plugins" beside the
// program, then of the user's own "FFT Plugins", is tried as an image, and each
// descriptor it offers with the visual flag joins the available list.

#include <stdio.h>
#include <stdlib.h>

#include "engine/FFTVisual.h"
#include "engine/subscriber_chains.h"
#include "platform/kernel/image_probe.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

namespace {

template <typename Node> void append(Node** head, Node* node) {
    Node** link = head;
    while (*link)
        link = &(*link)->next;
    *link = node;
}

} // namespace

void FFTVisual::UnloadPlugins() {
    while (subscriber_list* node = fShelf.available) {
        fShelf.available = node->next;
        free(node);
    }
    while (image_node* node = fShelf.images) {
        fShelf.images = node->next;
        if (node->image >= 0)
            unload_add_on(node->image);
        free(node);
    }
}

// Runs while no subscriber exists: emptying the image list unloads the code
// that subscribers would run.
void FFTVisual::LoadPlugins() {
    UnloadPlugins();
    LoadPluginFolder(fShelf.folder);
    LoadPluginFolder(fShelf.userFolder);
}

void FFTVisual::LoadPluginFolder(BDirectory* folder) {
    if (!folder)
        return;

    const int32 entries = folder->CountEntries();
    for (int32 i = 0; i < entries; i++) {
        BEntry entry;
        folder->GetNextEntry(&entry, false);
        BPath path(&entry);

        image_node* image = static_cast<image_node*>(malloc(sizeof(image_node)));
        // An entry that cannot be read has no path, and its load fails.
        *image = {load_add_on(path.Path() ? path.Path() : ""), nullptr};
        append(&fShelf.images, image);
        // A file that is no image (or a broken, slow or exiting one) is left
        // out, and the user told which and why. Folders are passed over.
        if (image->image < 0 && image->image != B_IS_A_DIRECTORY && path.Path())
            fprintf(stderr, "vortaxis: left out '%s': %s\n", path.Path(), image_load_refusal());

        void* function = nullptr;
        if (get_image_symbol(image->image, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &function) != B_OK)
            continue;
        plugin_descriptor** list = reinterpret_cast<vx_get_plugin_list_func>(function)();
        for (; list && *list; list++) {
            if (((*list)->flags & VX_VISUAL_PLUGIN_FLAG) == 0)
                continue;
            subscriber_list* node = static_cast<subscriber_list*>(malloc(sizeof(subscriber_list)));
            *node = {*list, nullptr, nullptr, nullptr};
            append(&fShelf.available, node);
        }
    }
}
