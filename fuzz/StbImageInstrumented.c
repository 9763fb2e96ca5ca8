/* stb_image's implementation, compiled with the fuzz targets' coverage and
 * sanitizer instrumentation in place of the Debian library's copy. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
