// Linked into every harness. The tree's stores ask for 2 MiB huge pages, which pays for a large
// tree but makes a harness that builds thousands of tiny trees a second spend most of its time
// clearing pages it never uses; without huge pages each run touches only the 4 KiB pages it needs.
#include <sys/prctl.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  return 0;
}
