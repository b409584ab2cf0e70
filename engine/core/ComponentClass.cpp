/*
 * Keeps the process-wide table of class records and fills their cast caches. For hands out one
 * record per class under a lock, while Store adds answers without one, relying on atomics.
 */
#include "engine/core/ComponentClass.h"

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Engine {
namespace {
std::atomic<int> g_nextQueryId{0};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> records;
};
// Never destroyed: objects destroyed during static teardown may still be looked up.
Registry& Records() {
    static Registry* registry = new Registry;
    return *registry;
}
} // namespace

int ComponentLookup::NextQueryId() { return g_nextQueryId.fetch_add(1, std::memory_order_relaxed); }

const ComponentClass* ComponentClass::For(const std::type_info& type) {
    Registry& r = Records();
    std::lock_guard lock(r.mutex);
    auto& record = r.records[std::type_index(type)];
    // The map owns records through pointers, so a returned record stays put when the map grows.
    if (!record) record = std::make_unique<ComponentClass>(type);
    return record.get();
}

void ComponentClass::Store(int id, int32_t value) const {
    if (id >= kChunks * kChunkSize) return;
    auto& cell = _chunks[id >> kChunkBits];
    Chunk* chunk = cell.load(std::memory_order_acquire);
    if (!chunk) {
        // Chunks are made on first use. For id 130, the chunk index is 130 >> 6 = 2 and the slot
        // is 130 & 63 = 2.
        auto fresh = std::make_unique<Chunk>();
        if (cell.compare_exchange_strong(chunk, fresh.get(), std::memory_order_acq_rel))
            chunk = fresh.release();
        // else another thread's chunk won and `chunk` now holds it
    }
    chunk->slot[id & (kChunkSize - 1)].store(value, std::memory_order_relaxed);
}

} // namespace Engine
