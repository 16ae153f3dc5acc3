#include "core/PooledMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The size a block is filed under; a size beyond the pooled ones stays as it
// is (rounding it could wrap around).
std::size_t Rounded(std::size_t Bytes)
{
    if (Bytes > TPooledMemory::kLargest)
        return Bytes;
    const std::size_t bytes = Bytes == 0 ? 1 : Bytes;
    return (bytes + TPooledMemory::kAlignment - 1) & ~(TPooledMemory::kAlignment - 1);
}

// A region of kRegion bytes on a 2 MB boundary, which the kernel is asked to
// back with 2 MB pages where it can.
char *NewRegion()
{
    const std::size_t mapped = TPooledMemory::kRegion + kHugePage;
    void *p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (aligned > start)
        ::munmap(p, aligned - start);
    const std::uintptr_t end = start + mapped;
    const std::uintptr_t used = aligned + TPooledMemory::kRegion;
    if (end > used)
        ::munmap(reinterpret_cast<void *>(used), end - used);
    // Only advice: without it the region works on ordinary pages.
    ::madvise(reinterpret_cast<void *>(aligned), TPooledMemory::kRegion, MADV_HUGEPAGE);
    return reinterpret_cast<char *>(aligned);
}

#ifdef DRAVENT_SANITIZE
constexpr bool kOrdinaryHeap = true;
#else
constexpr bool kOrdinaryHeap = false;
#endif

} // namespace

void *TPooledMemory::Allocate(std::size_t Bytes)
{
    const std::size_t size = Rounded(Bytes);
    if (size > kLargest)
        return ::operator new(size);
    TFree *&list = FLists[size / kAlignment];
    if (TFree *block = list) {
        list = block->Next;
        return block;
    }
    if (std::size_t(FEnd - FNext) < size) {
        // The rest of the old region (less than one block) is left unused.
        FNext = NewRegion();
        FEnd = FNext + kRegion;
    }
    void *block = FNext;
    FNext += size;
    return block;
}

void TPooledMemory::Free(void *Block, std::size_t Bytes) noexcept
{
    if (!Block)
        return;
    const std::size_t size = Rounded(Bytes);
    if (size > kLargest) {
        ::operator delete(Block);
        return;
    }
    auto *block = static_cast<TFree *>(Block);
    TFree *&list = FLists[size / kAlignment];
    block->Next = list;
    list = block;
}

namespace pooledmemory {

namespace {
// The thread's pool, made at its first block and never destroyed: blocks may
// be freed by objects that outlive the thread's own destructors. Read
// directly (the library is loaded with the program), as every link and
// figure a variant holds passes here.
thread_local constinit TPooledMemory *tPool __attribute__((tls_model("initial-exec"))) = nullptr;

TPooledMemory &Pool()
{
    if (!tPool) [[unlikely]]
        tPool = new TPooledMemory;
    return *tPool;
}
} // namespace

// Under the sanitizer each block carries its size in front of it, and a
// block freed with another size than it was taken with stops the program:
// the pool files a block by the size it is given back with.
void *Allocate(std::size_t Bytes)
{
    if constexpr (kOrdinaryHeap) {
        const std::size_t size = Rounded(Bytes);
        if (size > SIZE_MAX - TPooledMemory::kAlignment)
            throw std::bad_alloc();
        auto *block = static_cast<char *>(::operator new(size + TPooledMemory::kAlignment));
        *reinterpret_cast<std::size_t *>(block) = size;
        return block + TPooledMemory::kAlignment;
    }
    return Pool().Allocate(Bytes);
}

void Free(void *Block, std::size_t Bytes) noexcept
{
    if constexpr (kOrdinaryHeap) {
        if (!Block)
            return;
        char *block = static_cast<char *>(Block) - TPooledMemory::kAlignment;
        if (*reinterpret_cast<std::size_t *>(block) != Rounded(Bytes))
            std::abort();
        ::operator delete(block);
        return;
    }
    Pool().Free(Block, Bytes);
}

} // namespace pooledmemory
