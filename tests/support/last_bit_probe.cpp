// Tells whether the last-bit library is in place: counts the results of
// std::exp (long double) that differ from libm's own. With the library
// preloaded some must differ, but not most; without it none.
//   last_bit_probe flipped | unchanged
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  auto* own = libm != nullptr ? reinterpret_cast<long double (*)(long double)>(dlsym(libm, "expl")) : nullptr;
  if (own == nullptr) {
    std::fprintf(stderr, "libm's expl not found\n");
    return 2;
  }
  int changed = 0;
  const int n = 1000;
  for (int i = 1; i <= n; ++i) {
    volatile long double x = i / 97.0L;
    if (std::exp(static_cast<long double>(x)) != own(x)) ++changed;
  }
  std::printf("%d of %d results changed\n", changed, n);
  if (std::strcmp(argv[1], "flipped") == 0) return changed > n / 20 && changed < n / 4 ? 0 : 1;
  return changed == 0 ? 0 : 1;
}
