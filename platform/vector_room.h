// Room in a vector made before the change that needs it, so that the change itself cannot
// fail half way.
#pragma once

#include <cstddef>

// Room for n more elements. The capacity grows by half at least: reserve(size() + 1) alone
// would copy the whole vector on every call, which makes a run of additions quadratic.
template <class V>
void ReserveMore(V& v, size_t n = 1) {
  if (v.capacity() - v.size() >= n) return;
  size_t grown = v.capacity() + v.capacity() / 2;
  v.reserve(grown > v.size() + n ? grown : v.size() + n);
}
