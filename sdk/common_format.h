// printf-style formatting of the conversions the decoders use, without the stdio
// machinery: a summary or field text costs a walk over its format instead of a stream
// set up per call. Anything else in a format is left to vsnprintf by the caller.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace zv::decoder {

// Formats into buffer[0..size) exactly as vsnprintf would, when every conversion of the
// format is one of %d %i %u %x %X %c %s (the flags '-' and '0' and a width of at most
// 4096 allowed, no precision, no length modifier; a %s argument must not be null) or a
// plain %%. Then *fullLength is the length of the whole text, as vsnprintf's result, and
// the answer is true. Otherwise the answer is false and the buffer holds a partial text.
// The arguments are read through a copy: `arguments` can be handed to vsnprintf after.
// size must be > 0.
bool FormatCommonConversions(char* buffer, size_t size, const char* format, va_list arguments, size_t* fullLength)
    __attribute__((format(printf, 3, 0)));

}  // namespace zv::decoder
