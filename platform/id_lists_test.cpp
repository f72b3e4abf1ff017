#include "platform/id_lists.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint32_t> Contents(const TIdLists& lists, TIdLists::Handle h) {
  if (!h) return {};
  const uint32_t* ids = lists.Data(h);
  return std::vector<uint32_t>(ids, ids + lists.Size(h));
}

// Many lists changed at random against plain vectors: growth moves lists between blocks, and
// freed blocks are handed out again, so a wrong size class or free list shows as a wrong id, and
// a tag lost in a move or left behind in a freed block as a wrong tag.
TEST(IdLists, RandomChangesMatchVectors) {
  std::mt19937 random(5);
  TIdLists lists;
  std::vector<TIdLists::Handle> handles(300, 0);
  std::vector<std::vector<uint32_t>> model(300);
  std::vector<uint32_t> tags(300, 0);
  uint32_t next = 1;
  for (int step = 0; step < 200000; ++step) {
    size_t k = random() % handles.size();
    auto& h = handles[k];
    auto& m = model[k];
    if (h && random() % 16 == 0) {
      tags[k] = random() % (1u << 24);
      lists.SetTag(h, tags[k]);
    }
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
        lists.Append(h, next);
        m.push_back(next++);
        break;
      case 4:
      case 5: {
        uint32_t at = random() % (m.size() + 1);
        lists.Insert(h, at, next);
        m.insert(m.begin() + at, next++);
        break;
      }
      case 6:
        if (!m.empty()) {
          uint32_t at = random() % m.size();
          lists.Erase(h, at);
          m.erase(m.begin() + at);
          ASSERT_EQ(h == 0, m.empty()) << "an emptied list owns no block";
          if (!h) tags[k] = 0;
        }
        break;
      case 7:
        if (random() % 50 == 0) {
          lists.Free(h);
          m.clear();
          tags[k] = 0;
        }
        break;
    }
    if (step % 1000 == 0) {
      for (size_t i = 0; i < handles.size(); ++i) {
        ASSERT_EQ(Contents(lists, handles[i]), model[i]) << "list " << i << " step " << step;
        ASSERT_EQ(lists.Tag(handles[i]), tags[i]) << "list " << i << " step " << step;
      }
    }
  }
  for (size_t i = 0; i < handles.size(); ++i) ASSERT_EQ(Contents(lists, handles[i]), model[i]);
}

// A list beyond a slab's size moves to a heap block of its own, and keeps every id.
TEST(IdLists, ListsLargerThanASlab) {
  TIdLists lists;
  TIdLists::Handle big = 0, small = 0;
  for (uint32_t i = 0; i < 1200000; ++i) {
    lists.Append(big, i);
    if (i % 100000 == 0) lists.Append(small, i);
  }
  lists.Insert(big, 0, 7);
  lists.Erase(big, 1);
  ASSERT_EQ(lists.Size(big), 1200000u);
  EXPECT_EQ(lists.Data(big)[0], 7u);
  for (uint32_t i = 1; i < 1200000; ++i) ASSERT_EQ(lists.Data(big)[i], i);
  EXPECT_EQ(Contents(lists, small),
            (std::vector<uint32_t>{0, 100000, 200000, 300000, 400000, 500000, 600000, 700000,
                                   800000, 900000, 1000000, 1100000}));
  lists.Free(big);
  EXPECT_EQ(big, 0u);
  lists.Clear();
  EXPECT_EQ(lists.Bytes(), 0u);
}

// Freed blocks serve the next lists: building the same lists again takes no more memory.
TEST(IdLists, FreedBlocksAreReused) {
  TIdLists lists;
  auto build = [&] {
    std::vector<TIdLists::Handle> hs(5000, 0);
    for (uint32_t i = 0; i < hs.size(); ++i)
      for (uint32_t k = 0; k < i % 70; ++k) lists.Append(hs[i], k);
    return hs;
  };
  for (auto& h : build()) lists.Free(h);
  size_t bytes = lists.Bytes();
  for (int round = 0; round < 3; ++round)
    for (auto& h : build()) lists.Free(h);
  EXPECT_EQ(lists.Bytes(), bytes);
}

}  // namespace
