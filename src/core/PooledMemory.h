#pragma once
// Memory for the small blocks that an evaluation walks by the ten thousand in
// every period: norm links and their figures. They come from large regions
// that the kernel may back with 2 MB pages, so that a walk over every link
// meets one page-table entry per 2 MB instead of one per link or two (a plan
// of 60,000 links otherwise misses the address caches on nearly every link).
//
// Blocks are kept in lists by size and reused after they are freed; the
// regions stay with the process. Under AddressSanitizer the blocks come from
// the ordinary heap, so that its checks see every block.

#include <cstddef>
#include <new>

class TPooledMemory
{
public:
    TPooledMemory() = default;
    TPooledMemory(const TPooledMemory &) = delete;
    TPooledMemory &operator=(const TPooledMemory &) = delete;

    // Bytes, aligned to 16; a size above kLargest comes from the ordinary heap.
    void *Allocate(std::size_t Bytes);
    // Block, allocated with the same Bytes; null is allowed.
    void Free(void *Block, std::size_t Bytes) noexcept;

    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kLargest = 16384;
    static constexpr std::size_t kRegion = std::size_t(32) << 20;

private:
    struct TFree {
        TFree *Next;
    };
    TFree *FLists[kLargest / kAlignment + 1] = {};
    char *FNext = nullptr; // the unused rest of the current region
    char *FEnd = nullptr;
};

namespace pooledmemory {
// The calling thread's pool (any thread may free a block another took).
void *Allocate(std::size_t Bytes);
void Free(void *Block, std::size_t Bytes) noexcept;
} // namespace pooledmemory

// A std::vector allocator over the pool.
template <class T>
struct TPooledAllocator {
    using value_type = T;
    TPooledAllocator() = default;
    template <class U>
    TPooledAllocator(const TPooledAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t N) { return static_cast<T *>(pooledmemory::Allocate(N * sizeof(T))); }
    void deallocate(T *P, std::size_t N) noexcept { pooledmemory::Free(P, N * sizeof(T)); }
    template <class U>
    bool operator==(const TPooledAllocator<U> &) const noexcept
    {
        return true;
    }
};
