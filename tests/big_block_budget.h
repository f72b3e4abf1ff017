// Test helper: the tree's big allocations refused after a number of them, for as long as the
// object lives (see SetBigBlockBudget).
#pragma once

#include "platform/big_block.h"

class TBigBlockBudget {
 public:
  explicit TBigBlockBudget(long blocks) { SetBigBlockBudget(blocks); }
  ~TBigBlockBudget() { SetBigBlockBudget(-1); }
  TBigBlockBudget(const TBigBlockBudget&) = delete;
  TBigBlockBudget& operator=(const TBigBlockBudget&) = delete;
};
