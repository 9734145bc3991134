// Preloaded into a test run (LD_PRELOAD), this changes the last bit of about
// one in eight results of libm's transcendental functions, as another CPU's
// x87 unit or another variant of libm (with or without FMA) may round them.
// A test whose expected value hangs on this machine's last bits then fails on
// every machine, not only on the next kind of CPU.
//
// Only results that are normal and not plainly exact are changed (exp(0),
// log(1), pow(2, 3) keep their values: their last eight mantissa bits are 0).
// Which results change is decided by a hash of the arguments, so a run is
// repeatable. No math header here: its declarations would clash with these
// definitions.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace {

uint64_t Hash(const void* p, size_t n, uint64_t seed) {
  const auto* b = static_cast<const unsigned char*>(p);
  uint64_t h = 0x9e3779b97f4a7c15ull ^ seed;
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

bool Chosen(uint64_t h) { return h % 8 == 3; }

// The low bits of a result's mantissa: the first 8 bytes of a long double or
// a double, the 4 of a float (little-endian). Bits the word type, low the
// bits that must not all be 0.
template <class Bits, class T>
T Flip(T r, uint64_t h, Bits low) {
  Bits m = 0;
  std::memcpy(&m, &r, sizeof m);
  if (Chosen(h) && __builtin_isnormal(r) && (m & low) != 0) {
    m ^= 1;
    std::memcpy(&r, &m, sizeof m);
  }
  return r;
}
long double Flip(long double r, uint64_t h) { return Flip<uint64_t>(r, h, 0xff); }
double Flip(double r, uint64_t h) { return Flip<uint64_t>(r, h, 0xff); }
float Flip(float r, uint64_t h) { return Flip<uint32_t>(r, h, 0xf); }

template <class F>
F* Real(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

// The argument bytes that count: 10 of a long double, all of the others.
template <class T>
constexpr size_t Bytes() {
  return sizeof(T) == 16 ? 10 : sizeof(T);
}

}  // namespace

#define KARVO_FLIP_1(name, T)                                   \
  extern "C" T name(T x) {                                      \
    static T (*real)(T) = Real<T(T)>(#name);                    \
    return Flip(real(x), Hash(&x, Bytes<T>(), sizeof(T)));      \
  }
#define KARVO_FLIP_2(name, T)                                   \
  extern "C" T name(T x, T y) {                                 \
    static T (*real)(T, T) = Real<T(T, T)>(#name);              \
    const T args[2] = {x, y};                                   \
    return Flip(real(x, y), Hash(args, sizeof args, sizeof(T))); \
  }
#define KARVO_FLIP_ALL_1(base)               \
  KARVO_FLIP_1(base, double)                 \
  KARVO_FLIP_1(base##l, long double)         \
  KARVO_FLIP_1(base##f, float)
#define KARVO_FLIP_ALL_2(base)               \
  KARVO_FLIP_2(base, double)                 \
  KARVO_FLIP_2(base##l, long double)         \
  KARVO_FLIP_2(base##f, float)

KARVO_FLIP_ALL_1(exp)
KARVO_FLIP_ALL_1(exp2)
KARVO_FLIP_ALL_1(expm1)
KARVO_FLIP_ALL_1(log)
KARVO_FLIP_ALL_1(log2)
KARVO_FLIP_ALL_1(log10)
KARVO_FLIP_ALL_1(log1p)
KARVO_FLIP_ALL_1(sin)
KARVO_FLIP_ALL_1(cos)
KARVO_FLIP_ALL_1(tan)
KARVO_FLIP_ALL_1(asin)
KARVO_FLIP_ALL_1(acos)
KARVO_FLIP_ALL_1(atan)
KARVO_FLIP_ALL_1(sinh)
KARVO_FLIP_ALL_1(cosh)
KARVO_FLIP_ALL_1(tanh)
KARVO_FLIP_ALL_1(cbrt)
KARVO_FLIP_ALL_1(erf)
KARVO_FLIP_ALL_1(erfc)
KARVO_FLIP_ALL_1(tgamma)
KARVO_FLIP_ALL_1(lgamma)
KARVO_FLIP_ALL_2(pow)
KARVO_FLIP_ALL_2(atan2)
KARVO_FLIP_ALL_2(hypot)
