#pragma once
// How much memory the process holds: the heap bytes allocated and not yet
// freed (the allocator's own count: AddressSanitizer's under ASan, which
// leaves out the freed blocks it keeps in quarantine; glibc's otherwise) and
// the peak resident set size. Live heap bytes are what a leak or an
// ever-growing list adds to; the resident size also holds the allocator's
// caches and, under ASan, its shadow memory and quarantine.

#include <cstddef>

namespace TavroSoak {

std::size_t LiveHeapBytes();
std::size_t PeakResidentBytes();

}  // namespace TavroSoak
