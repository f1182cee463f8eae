/*
 * Decodes PNG or JPEG bytes into RGBA pixels held by a shared, constant Picture, or reads just a
 * file's dimensions. The format is recognised by the leading bytes, not by the file name, and the
 * size caps are checked from the header before the pixel buffer is allocated. PNG uses libpng's
 * simplified reader; JPEG runs as a job whose steps catch libjpeg's errors with setjmp. Failures
 * come back as null or false, with a reason where the caller can receive one.
 */
#include "platform/ui/picture.h"

// libjpeg's headers need size_t and FILE declared first.
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <atomic>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <memory>

namespace ys {

namespace {
// Atomic, so pictures made on different threads get different ids; counting starts at 1, which
// leaves 0 free.
std::atomic<uint64_t> g_nextId{1};

// A progressive JPEG may hold any number of scans, each one a full pass over the picture:
// real pictures use about ten.
constexpr int kMaxJpegScans = 256;

// The length test comes first, so short data is not read past its end.
bool isPng(const uint8_t* d, size_t n) { return n >= 8 && png_sig_cmp(d, 0, 8) == 0; }
bool isJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

// The caps, from the sizes a header gives. Empty when the picture may be decoded.
std::string overCaps(uint64_t w, uint64_t h) {
  if (w == 0 || h == 0) return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is empty";
  // Both callers pass 32-bit sizes, so the product cannot overflow 64 bits.
  if (w > static_cast<uint64_t>(Picture::kMaxSide) || h > static_cast<uint64_t>(Picture::kMaxSide) ||
      w * h > Picture::kMaxPixels)
    return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large (at most " +
           std::to_string(Picture::kMaxSide) + " on a side and " + std::to_string(Picture::kMaxPixels) + " pixels)";
  return {};
}

// ---- PNG: libpng's simplified reader, which reports failures instead of jumping out.

struct PngReader {
  png_image image{};
  // libpng rejects the image structure unless its version is set before the first call.
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  // Also releases the reader when only the header was read, as in probe().
  ~PngReader() { png_image_free(&image); }
};

bool pngHeader(PngReader& r, const uint8_t* data, size_t size, std::string& why) {
  if (!png_image_begin_read_from_memory(&r.image, data, size)) {
    why = std::string("damaged PNG: ") + r.image.message;
    return false;
  }
  why = overCaps(r.image.width, r.image.height);
  return why.empty();
}

bool decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& w, int& h, std::string& why) {
  PngReader r;
  if (!pngHeader(r, data, size, why)) return false;
  // The format has to be set before PNG_IMAGE_SIZE, which depends on it: a 10x20 picture needs 10
  // * 20 * 4 = 800 bytes.
  r.image.format = PNG_FORMAT_RGBA;
  w = static_cast<int>(r.image.width);
  h = static_cast<int>(r.image.height);
  rgba.resize(PNG_IMAGE_SIZE(r.image));
  // A row stride of 0 means tightly packed rows. No background is needed because the alpha channel
  // is kept.
  if (!png_image_finish_read(&r.image, nullptr, rgba.data(), 0, nullptr)) {
    why = std::string("damaged PNG: ") + r.image.message;
    return false;
  }
  return true;
}

// ---- JPEG: libjpeg-turbo. Its errors leave through longjmp, so the functions that call it hold
// nothing with a destructor in their own frame; what they fill lives in the caller's.

struct JpegError {
  // Must stay the first member: the callbacks get a pointer to it and cast that to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The library does not expect this
// call to return, so it jumps to the latest setjmp.
[[noreturn]] void jpegFail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Keeps messages off stderr. The library still counts warnings, and jpegPixels() checks that
// count.
void jpegSilent(j_common_ptr) {}

// The library calls this as it works through the data, so a file with too many scans is stopped
// midway: scan 256 passes and scan 257 ends the decode.
void jpegScans(j_common_ptr c) {
  if (!c->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxJpegScans) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(e->jump, 1);
  }
}

// One decode: plain data only, so that a jump out of the library skips no destructor.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_progress_mgr progress;
  bool created;
  char why[JMSG_LENGTH_MAX + 16];
};

// Runs after a jump. It copies the message into the job, where the caller can still read it once
// the decoder is destroyed.
void jpegFailed(JpegJob* job) {
  std::snprintf(job->why, sizeof job->why, "damaged JPEG: %s", job->err.message);
  jpeg_destroy_decompress(&job->cinfo);
  job->created = false;
}

// Reads the header. False (and the job ended) when the library refuses the file.
bool jpegBegin(JpegJob* job, const uint8_t* data, size_t size) {
  // Zeroing first means the cleanup finds nothing to free if the library fails before it has
  // allocated anything.
  std::memset(job, 0, sizeof *job);
  job->cinfo.err = jpeg_std_error(&job->err.mgr);
  job->err.mgr.error_exit = jpegFail;
  job->err.mgr.output_message = jpegSilent;
  if (setjmp(job->err.jump)) {
    jpegFailed(job);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  job->created = true;
  // Set after jpeg_create_decompress, which clears the structure apart from its error handler and
  // client data.
  job->progress.progress_monitor = jpegScans;
  job->cinfo.progress = &job->progress;
  // Gives the library's memory manager a limit of 512 MiB: 512 * 2^20 = 536870912 bytes.
  job->cinfo.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&job->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&job->cinfo, TRUE);
  return true;
}

// Decodes the pixels into `out`, width × height × 4 bytes. Ends the job either way.
bool jpegPixels(JpegJob* job, uint8_t* out) {
  // A new jump point is needed, because the one set in jpegBegin() became invalid when that
  // function returned.
  if (setjmp(job->err.jump)) {
    jpegFailed(job);
    return false;
  }
  // Chosen after the header was read, since reading it fills in the default output settings.
  job->cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&job->cinfo);
  // The caller sized `out` from the header's width and height at 4 bytes a pixel; another layout
  // would not fit it.
  if (job->cinfo.output_width != job->cinfo.image_width || job->cinfo.output_height != job->cinfo.image_height ||
      job->cinfo.output_components != 4) {
    std::snprintf(job->err.message, sizeof job->err.message, "unexpected output layout");
    std::longjmp(job->err.jump, 1);
  }
  const size_t stride = static_cast<size_t>(job->cinfo.output_width) * 4;
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = out + stride * job->cinfo.output_scanline;
    // Stopping when no row arrives avoids an endless loop; jpeg_finish_decompress then raises an
    // error for the missing rows.
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&job->cinfo);
  // A cut-off or corrupt file is only a warning to the library (it paints the rest grey).
  if (job->err.mgr.num_warnings > 0) {
    std::snprintf(job->err.message, sizeof job->err.message, "corrupt or cut-off data");
    std::longjmp(job->err.jump, 1);
  }
  jpeg_destroy_decompress(&job->cinfo);
  job->created = false;
  return true;
}

void jpegEnd(JpegJob* job) {
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  job->created = false;
}

// With a null `rgba` only the header is read and checked, which is how probe() gets the
// dimensions.
bool decodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* rgba, int& w, int& h, std::string& why) {
  // The job lives on the heap, so what changes in it between setjmp and a jump keeps its value,
  // which changed local variables would not.
  auto job = std::make_unique<JpegJob>();
  if (!jpegBegin(job.get(), data, size)) {
    why = job->why;
    return false;
  }
  w = static_cast<int>(job->cinfo.image_width);
  h = static_cast<int>(job->cinfo.image_height);
  why = overCaps(job->cinfo.image_width, job->cinfo.image_height);
  if (!why.empty() || !rgba) {
    jpegEnd(job.get());
    return why.empty();
  }
  // Allocated here, outside the functions a jump can leave, and only after the caps have passed.
  rgba->assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  if (!jpegPixels(job.get(), rgba->data())) {
    why = job->why;
    return false;
  }
  return true;
}

bool probe(const uint8_t* data, size_t size, int& w, int& h, std::string& why) {
  if (isPng(data, size)) {
    PngReader r;
    if (!pngHeader(r, data, size, why)) return false;
    w = static_cast<int>(r.image.width);
    h = static_cast<int>(r.image.height);
    return true;
  }
  if (isJpeg(data, size)) {
    return decodeJpeg(data, size, nullptr, w, h, why);
  }
  why = "not a picture: neither PNG nor JPEG";
  return false;
}
}  // namespace

Picture::Picture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)), id_(g_nextId++) {}

std::shared_ptr<const Picture> Picture::fromRgba(int width, int height, std::vector<uint8_t> rgba) {
  // The buffer must match exactly: 2x3 pixels need 24 bytes. The sides are tested first, so no
  // negative number reaches the casts.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return nullptr;
  return std::make_shared<const Picture>(width, height, std::move(rgba));
}

std::shared_ptr<const Picture> Picture::decode(const std::vector<uint8_t>& bytes, std::string* error) {
  return decode(bytes.data(), bytes.size(), error);
}

std::shared_ptr<const Picture> Picture::decode(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Picture> {
    if (error) *error = why;
    return nullptr;
  };
  if (size == 0) return fail("no picture data (0 bytes)");
  if (size > kMaxBytes)
    return fail("picture data of " + std::to_string(size) + " bytes is too large (at most " +
                std::to_string(kMaxBytes) + ")");
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string why;
  if (isPng(data, size)) {
    if (!decodePng(data, size, rgba, w, h, why)) return fail(why);
  } else if (isJpeg(data, size)) {
    if (!decodeJpeg(data, size, &rgba, w, h, why)) return fail(why);
  } else {
    return fail("not a picture: neither PNG nor JPEG");
  }
  // Removes text left over from an earlier failure when the caller reuses the string.
  if (error) error->clear();
  return std::make_shared<const Picture>(w, h, std::move(rgba));
}

namespace {
bool readBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::string& why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "cannot read the file";
    return false;
  }
  // Checked before reading, so an oversized file is not loaded into memory first.
  if (size > Picture::kMaxBytes) {
    why = "picture file of " + std::to_string(size) + " bytes is too large";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read the file";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}
}  // namespace

std::shared_ptr<const Picture> Picture::load(const std::filesystem::path& file, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readBytes(file, bytes, why)) {
    if (error) *error = why;
    return nullptr;
  }
  return decode(bytes, error);
}

// Reads the whole file but decodes no pixels. When it returns false, the two sizes may or may not
// have been written.
bool Picture::fileSize(const std::filesystem::path& file, int& width, int& height) {
  std::vector<uint8_t> bytes;
  std::string why;
  return readBytes(file, bytes, why) && probe(bytes.data(), bytes.size(), width, height, why);
}

}  // namespace ys
