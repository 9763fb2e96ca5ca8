#include "LiveHeap.h"

#include <cstddef>

#include <malloc.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_SOAK_ASAN 1
#endif
#endif

#ifdef TAVRO_SOAK_ASAN
// AddressSanitizer's count of the bytes its allocator has handed out and not
// got back (its public interface; GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TavroSoak {

std::size_t LiveHeapBytes()
{
#ifdef TAVRO_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and the large ones mapped on their own
#endif
}

std::size_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace TavroSoak
