// The file permissions as any user meets them, root included, so that a test
// of a file that may not be read or written runs as root too (a CI
// container) instead of being skipped there: the capabilities that pass over
// them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) are lowered for
// one thread (capabilities are a thread's own).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace test_files {

namespace detail {
inline constexpr int kFileRights[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
}  // namespace detail

// While the object lives the calling thread works without them; they are put
// back at its end. Enough for open() and the like, not for access(), which
// for a real user id of root weighs the permitted capabilities.
class OwnFileRightsOnly {
 public:
  OwnFileRightsOnly() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (const int cap : detail::kFileRights) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    ok_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~OwnFileRightsOnly() {
    if (ok_) ::syscall(SYS_capset, &header_, saved_);
  }
  OwnFileRightsOnly(const OwnFileRightsOnly&) = delete;
  OwnFileRightsOnly& operator=(const OwnFileRightsOnly&) = delete;

  // False when the capabilities could not be lowered (the test must fail).
  bool ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool ok_ = false;
};

// Runs f on a thread of its own that gives them up for good (access() too
// sees the permissions then); false when they could not be given up.
inline bool WithoutFileRights(const std::function<void()>& f) {
  bool ok = false;
  std::thread worker([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capget, &header, caps) != 0) return;
    for (const int cap : detail::kFileRights) {
      caps[cap / 32].effective &= ~(1u << (cap % 32));
      caps[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    ok = ::syscall(SYS_capset, &header, caps) == 0;
    if (ok) f();
  });
  worker.join();
  return ok;
}

}  // namespace test_files
