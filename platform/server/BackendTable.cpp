/*
 * Keeps a process-wide list of display backends and builds one of them on request. The list and
 * its mutex are function-local statics, so registering works even from another file's static
 * initializer. Selection runs on a copy of the list, so no lock is held while a backend is probed
 * or created.
 */
#include <mutex>
#include <string>

#include "platform/server/Backend.h"

std::unique_ptr<Backend> create_headless_backend();

namespace {

std::mutex& table_lock() {
    static std::mutex lock;
    return lock;
}

std::vector<backend_entry>& table() {
    static std::vector<backend_entry> entries = {{"headless", create_headless_backend, nullptr}};
    return entries;
}

} // namespace

void register_server_backend(const backend_entry& entry) {
    std::lock_guard guard(table_lock());
    table().push_back(entry);
}

std::vector<backend_entry> server_backends() {
    std::lock_guard guard(table_lock());
    return table();
}

std::unique_ptr<Backend> create_server_backend(const std::string& forced, std::string* chosenName) {
    const std::vector<backend_entry> entries = server_backends();
    const backend_entry* chosen = &entries.front();
    if (!forced.empty()) {
        // Without a break, the last of several equal names wins; an unknown name leaves the
        // headless entry chosen.
        for (const backend_entry& entry : entries) {
            if (forced == entry.name)
                chosen = &entry;
        }
    } else {
        // Searched from the back, so later registrations take precedence; an entry without a probe
        // counts as available.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (!it->available || it->available()) {
                chosen = &*it;
                break;
            }
        }
    }
    std::unique_ptr<Backend> backend = chosen->create();
    if (!backend) {
        chosen = &entries.front();
        backend = chosen->create();
    }
    if (chosenName)
        *chosenName = chosen->name;
    return backend;
}
