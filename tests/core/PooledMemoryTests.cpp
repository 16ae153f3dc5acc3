/*
 * Checks a memory pool from the outside: blocks must be aligned, lie apart, be reused after Free
 * and go on coming when a region is full. Free is told the size of the block, and a freed block
 * returns only to a request that rounds up to the same multiple of 16. Each test makes its own
 * pool, so reuse seen in one cannot come from another.
 */
#include "core/PooledMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool Aligned(const void *P)
{
    return reinterpret_cast<std::uintptr_t>(P) % TPooledMemory::kAlignment == 0;
}

} // namespace

TEST(PooledMemory, BlocksAreAlignedApartAndKeepWhatIsWritten)
{
    TPooledMemory pool;
    // Sizes of the links and figures a plan holds, the edges of the pooled
    // sizes, and one above them.
    const std::vector<std::size_t> sizes = {0, 1, 15, 16, 17, 232, 264, 3840, TPooledMemory::kLargest,
                                            TPooledMemory::kLargest + 1};
    std::vector<std::pair<unsigned char *, std::size_t>> blocks;
    // Nothing is freed before the contents are checked, so all 30 blocks, three of each size, are
    // in use at the same time.
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes) {
            auto *block = static_cast<unsigned char *>(pool.Allocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(Aligned(block)) << size;
            // The fill value is the block's index, so a write that strays into another block shows
            // up in the later check. A request for 0 bytes must still give one byte to write.
            std::memset(block, int(blocks.size() % 251), std::max<std::size_t>(size, 1));
            blocks.emplace_back(block, std::max<std::size_t>(size, 1));
        }
    std::vector<std::pair<unsigned char *, std::size_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    // In address order it is enough that each block ends before or where the next one starts.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first) << "blocks overlap";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        EXPECT_TRUE(std::all_of(block, block + size, [&](unsigned char c) { return c == i % 251; })) << i;
    }
    for (const auto &[block, size] : blocks)
        pool.Free(block, size);
    pool.Free(nullptr, 64);
}

TEST(PooledMemory, AFreedBlockServesTheNextOfItsSizeOnly)
{
    TPooledMemory pool;
    void *a = pool.Allocate(232);
    void *b = pool.Allocate(3840);
    pool.Free(a, 232);
    EXPECT_NE(pool.Allocate(3840), a); // another size takes new memory
    // Both 230 and 232 round up to 240, so this request gets the block freed above.
    EXPECT_EQ(pool.Allocate(230), a);  // the same size once rounded to 16
    EXPECT_NE(pool.Allocate(232), a);  // handed out once
    pool.Free(b, 3840);
    EXPECT_EQ(pool.Allocate(3840), b);
}

TEST(PooledMemory, ANewRegionIsTakenWhenOneIsUsedUp)
{
    TPooledMemory pool;
    const std::size_t size = TPooledMemory::kLargest;
    // At most kRegion / size whole blocks fit into one region, so two more force the pool to take
    // another.
    const std::size_t count = TPooledMemory::kRegion / size + 2;
    std::vector<unsigned char *> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        auto *block = static_cast<unsigned char *>(pool.Allocate(size));
        // Marking the first and the last byte reveals an overlap at either edge without filling
        // the whole block.
        block[0] = static_cast<unsigned char>(i);
        block[size - 1] = static_cast<unsigned char>(i + 1);
        blocks.push_back(block);
    }
    std::vector<unsigned char *> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1] + size, sorted[i]);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(blocks[i][0], static_cast<unsigned char>(i));
        EXPECT_EQ(blocks[i][size - 1], static_cast<unsigned char>(i + 1));
    }
}
