// Checks AppendFixed against the "%.*f" rendering it replaces, for every
// field of the station output files, on all 2^32 float bit patterns or on
// a random sample of them (every other one with its exponent drawn from
// 2^-12 .. 2^33, where the fields show digits). Prints one line per field and exits 1 on the
// first difference.
//   fixed_point_check all [THREADS]
//   fixed_point_check random COUNT [SEED]
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixed_point.h"

namespace {

struct Field {
  int width;
  int decimals;
};
// The fields of .DLY, .OUT and .WP1.
constexpr Field kFields[] = {{6, 1}, {6, 2}, {6, 3}, {8, 2}, {10, 1}, {10, 3}};

std::atomic<bool> mismatch{false};

// Compares every field for one bit pattern; reports a difference.
bool Same(uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  thread_local std::string fast, reference;
  for (const Field& f : kFields) {
    fast.clear();
    reference.clear();
    weather::AppendFixed(fast, value, f.width, f.decimals);
    weather::AppendFixedByPrintf(reference, value, f.width, f.decimals);
    if (fast != reference) {
      std::printf("DIFFERENT: bits 0x%08x (%.9g) in %d.%d: \"%s\" != \"%s\"\n",
                  bits, static_cast<double>(value), f.width, f.decimals,
                  fast.c_str(), reference.c_str());
      mismatch = true;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "random";
  uint64_t checked = 0;
  if (mode == "all") {
    // Magnitudes in increasing order, each with both signs, in chunks that
    // the threads take in turn; a line after every 1/16 of them.
    const unsigned threads = argc > 2 ? std::atoi(argv[2]) : 1;
    constexpr uint32_t kChunks = 1 << 11;
    constexpr uint32_t kChunkSize = (uint32_t{1} << 31) / kChunks;
    std::atomic<uint32_t> next_chunk{0}, done_chunks{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (uint32_t chunk; !mismatch && (chunk = next_chunk++) < kChunks;) {
          for (uint32_t magnitude = chunk * kChunkSize;
               magnitude < (chunk + 1) * kChunkSize && !mismatch; ++magnitude) {
            Same(magnitude);
            Same(magnitude | 0x80000000u);
          }
          const uint32_t done = ++done_chunks;
          if (done % (kChunks / 16) == 0) {
            std::printf("%u/16 of the magnitudes done\n", done / (kChunks / 16));
            std::fflush(stdout);
          }
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    checked = uint64_t{1} << 32;
  } else if (mode == "random" && argc > 2) {
    const uint64_t count = std::strtoull(argv[2], nullptr, 10);
    std::mt19937 random(argc > 3 ? std::atoi(argv[3]) : 1);
    std::uniform_int_distribution<uint32_t> exponent(115, 160);
    for (; checked < count && !mismatch; ++checked) {
      uint32_t bits = random();
      if (checked % 2 == 1) bits = (bits & 0x807FFFFF) | exponent(random) << 23;
      Same(bits);
    }
  } else {
    std::fprintf(stderr, "usage: fixed_point_check all [THREADS] | random COUNT [SEED]\n");
    return 2;
  }
  if (mismatch) return 1;
  std::printf("fixed-point fields equal to %%.*f on %llu float bit patterns"
              " x %zu fields\n",
              static_cast<unsigned long long>(checked), std::size(kFields));
  return 0;
}
