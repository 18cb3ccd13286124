// Test support for runs in other processes: waiting on a condition with a
// generous deadline instead of a fixed sleep.
#ifndef HELPBUILD_WAIT_TEST_SUPPORT_H_
#define HELPBUILD_WAIT_TEST_SUPPORT_H_

#include <chrono>
#include <thread>

namespace helpbuild {

constexpr auto kWaitDeadline = std::chrono::seconds(120);

// Waits until `done()` holds, checking every 20 ms for at most kWaitDeadline;
// returns whether it held.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

}  // namespace helpbuild

#endif  // HELPBUILD_WAIT_TEST_SUPPORT_H_
