/*
 * Keeps one process-wide map from list address to the looper and rows of that list, guarded by a
 * single mutex. AddList has to come first: SetLooper, AddRow and RemoveRow silently do nothing for
 * a list that has no entry. Find and PostToList then answer from the map, so a pointer carried in
 * a message is checked before anything behind it is read.
 */
#include "engine/ListRegistry.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "engine/ListGetView.h"
#include "engine/SubscriberItem.h"
#include "platform/app/Looper.h"

namespace list_registry {
namespace {

struct ListEntry {
    BLooper* looper = nullptr;
    std::unordered_set<SubscriberItem*> rows;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<ListGetView*, ListEntry> lists;
};

// Never destroyed: a window may close while static destruction runs.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

void AddList(ListGetView* list) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Assignment, not insertion: an entry left under the same address would be reset to no looper
    // and no rows.
    r.lists[list] = ListEntry();
}

void RemoveList(ListGetView* list) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.lists.erase(list);
}

void SetLooper(ListGetView* list, BLooper* looper) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto it = r.lists.find(list); it != r.lists.end())
        it->second.looper = looper;
}

void AddRow(ListGetView* list, SubscriberItem* row) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto it = r.lists.find(list); it != r.lists.end())
        it->second.rows.insert(row);
}

void RemoveRow(ListGetView* list, SubscriberItem* row) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (auto it = r.lists.find(list); it != r.lists.end())
        it->second.rows.erase(row);
}

bool Find(ListGetView* list, SubscriberItem* row, RowFacts* facts) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.lists.find(list);
    // Both lookups compare addresses only, so a dangling list or row yields false without being
    // dereferenced.
    if (it == r.lists.end() || !it->second.rows.contains(row))
        return false;
    // The row is readable here because its list deletes it only after RemoveRow or RemoveList,
    // which need this lock.
    if (facts)
        *facts = {row->fDescriptor, row->fChain, row->fPosition, it->second.looper};
    return true;
}

// The list cannot leave its window while the lock is held (SetLooper waits for
// it), so the looper is alive for the post.
bool PostToList(ListGetView* list, BMessage* message) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.lists.find(list);
    if (it == r.lists.end() || !it->second.looper)
        return false;
    return it->second.looper->PostMessage(message, list) == B_OK;
}

} // namespace list_registry
