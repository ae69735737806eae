/*
 * Encodes rows of packed RGB pixels as a JPEG in memory with libjpeg and then writes the bytes to
 * a file in one atomic step. WriteJpegFile checks the picture and the quality, then owns the byte
 * vector and the libjpeg structs and lends them to Encode. Encode installs an error handler that
 * longjmps back into it, and a memory destination whose three callbacks append 64 KiB chunks to
 * the vector. A libjpeg error makes Encode destroy the compressor and return false. A failed
 * append only sets a flag, which is checked after encoding, so no file is written unless both
 * steps succeeded.
 */
#include "widgets/charts/jpeg_file.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <csetjmp>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/file_replacement.h"

namespace {

constexpr size_t kChunkSize = 64 * 1024;

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to
// the encoder's entry point instead of ending the process.
struct ErrorJump {
  // Must stay the first member: libjpeg hands back info->err, which points here, and JumpOnError
  // casts that pointer to the whole ErrorJump.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Jumps with value 1, so the setjmp in Encode returns nonzero and takes its failure branch.
void JumpOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

// Collects the compressed bytes in memory, a chunk at a time.
struct MemoryDestination {
  // First member for the same reason: info->dest is cast back to MemoryDestination in every
  // callback.
  jpeg_destination_mgr manager;
  std::vector<JOCTET>* output;
  // Set when appending to the output throws; the exception is caught so it never crosses libjpeg's
  // C frames.
  bool failed;
  JOCTET chunk[kChunkSize];
};

void KeepBytes(MemoryDestination* destination, size_t count) {
  try {
    destination->output->insert(destination->output->end(), destination->chunk, destination->chunk + count);
  } catch (...) {
    destination->failed = true;
  }
}

// Used as init_destination and after every full chunk: libjpeg writes from the start of the chunk
// with all 64 KiB free.
void StartChunk(j_compress_ptr info) {
  auto* destination = reinterpret_cast<MemoryDestination*>(info->dest);
  destination->manager.next_output_byte = destination->chunk;
  destination->manager.free_in_buffer = kChunkSize;
}

// libjpeg calls this only when free_in_buffer is zero, so the whole chunk is kept; TRUE means the
// buffer was emptied and compression goes on.
boolean KeepFullChunk(j_compress_ptr info) {
  KeepBytes(reinterpret_cast<MemoryDestination*>(info->dest), kChunkSize);
  StartChunk(info);
  return TRUE;
}

// Runs from jpeg_finish_compress; keeps only the bytes written, e.g. 10000 free leaves 65536 -
// 10000 = 55536 bytes.
void KeepLastChunk(j_compress_ptr info) {
  auto* destination = reinterpret_cast<MemoryDestination*>(info->dest);
  KeepBytes(destination, kChunkSize - destination->manager.free_in_buffer);
}

// Everything libjpeg may jump over lives in the caller's frame, so the jump skips no
// destructor.
bool Encode(jpeg_compress_struct* info, ErrorJump* error, MemoryDestination* destination,
            const RgbPicture& picture, int quality) {
  info->err = jpeg_std_error(&error->manager);
  error->manager.error_exit = JumpOnError;
  // The handler is in place before jpeg_create_compress, so an error while creating also lands
  // here.
  if (setjmp(error->jump) != 0) {
    jpeg_destroy_compress(info);
    return false;
  }
  jpeg_create_compress(info);
  destination->manager.init_destination = StartChunk;
  destination->manager.empty_output_buffer = KeepFullChunk;
  destination->manager.term_destination = KeepLastChunk;
  info->dest = &destination->manager;
  info->image_width = static_cast<JDIMENSION>(picture.width);
  info->image_height = static_cast<JDIMENSION>(picture.height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  // TRUE limits the quantization tables to baseline values.
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    // Rows may be padded: row n starts n * stride bytes in, not n * 3 * width.
    JSAMPROW row = const_cast<JSAMPROW>(picture.pixels + info->next_scanline * picture.stride);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return true;
}

bool IsWellFormed(const RgbPicture& picture) {
  // The width is widened to size_t before multiplying; a 700-pixel row needs a stride of at least
  // 2100.
  return picture.pixels != nullptr && picture.width > 0 && picture.height > 0 && picture.width <= JPEG_MAX_DIMENSION &&
         picture.height <= JPEG_MAX_DIMENSION && picture.stride >= 3 * static_cast<size_t>(picture.width);
}

}  // namespace

bool WriteJpegFile(const std::string& path, const RgbPicture& picture, int quality) {
  if (!IsWellFormed(picture) || quality < 1 || quality > 100) return false;
  std::vector<JOCTET> bytes;
  jpeg_compress_struct info{};
  ErrorJump error{};
  // On the heap because it carries the 64 KiB chunk.
  auto destination = std::make_unique<MemoryDestination>();
  destination->output = &bytes;
  // failed is checked as well, because KeepBytes does not stop the encoder.
  if (!Encode(&info, &error, destination.get(), picture, quality) || destination->failed) return false;
  return zv::platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}
