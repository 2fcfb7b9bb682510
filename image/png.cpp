#include "image/png.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace image {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// libpng reports a fatal error by a long jump; the message waits here, in
// plain data, until the jump has landed.
struct Failure {
  // Still empty in WriteRows' failure branch when no error callback ran, which is how an
  // allocation failure is told from a libpng error.
  char text[256] = "";
};

// libpng requires that an error handler does not return. The message is copied before the jump,
// cut to fit the buffer, because its storage need not outlast the jump.
void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->text, sizeof failure->text, "%s", message);
  png_longjmp(png, 1);
}

// Installed to keep libpng's default handler from printing warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

// Where the encoded bytes go: appended to a string, or into a file as they
// come, so that a chart's PNG is never held whole beside the chart.
struct Sink {
  std::string* bytes = nullptr;
  std::FILE* file = nullptr;
  int file_error = 0;  // errno of a write that failed
};

void WriteBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (sink->file) {
    if (std::fwrite(data, 1, length, sink->file) != length) {
      sink->file_error = errno ? errno : EIO;
      png_error(png, "cannot write");
    }
    return;
  }
  bool stored = true;
  try {
    sink->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

// Only plain data lives in this frame across setjmp, so a long jump out of
// libpng passes no destructor.
bool WriteRows(int width, int height, int bitDepth, int colourType, png_bytep* rows, Sink* sink, Failure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnError, OnWarning);
  if (!png) {
    std::snprintf(failure->text, sizeof failure->text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (!failure->text[0]) std::snprintf(failure->text, sizeof failure->text, "out of memory");
    return false;
  }
  png_set_write_fn(png, sink, WriteBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

namespace {

// Why the picture cannot be a PNG, or "".
std::string Unwritable(const GreyImage& picture, PngDepth depth) {
  if (picture.channels != kGrey && picture.channels != kRgb)
    return "a picture of " + std::to_string(picture.channels) + " channels cannot be written as PNG";
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != picture.RowSamples() * std::size_t(picture.height))
    return "an empty picture cannot be written as PNG";
  if (depth == PngDepth::Bilevel && picture.channels != kGrey) return "a colour picture cannot be written as a bilevel PNG";
  if (picture.width > PNG_USER_WIDTH_MAX || picture.height > PNG_USER_HEIGHT_MAX)
    return "a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
           " pixels is larger than PNG allows";
  return "";
}

bool Encode(const GreyImage& picture, Sink& sink, std::string& error, PngDepth depth) {
  if (error = Unwritable(picture, depth); !error.empty()) return false;
  // Bilevel rows are packed eight pixels to a byte, the first in the top bit,
  // white as 1; the bits after a row's last pixel stay 0.
  std::vector<std::uint8_t> packed;
  std::vector<png_bytep> rows(std::size_t(picture.height));
  const std::size_t rowBytes = depth == PngDepth::Bilevel ? (std::size_t(picture.width) + 7) / 8 : 0;
  if (depth == PngDepth::Bilevel) {
    packed.assign(rowBytes * std::size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
      std::uint8_t* row = packed.data() + rowBytes * std::size_t(y);
      const std::uint8_t* grey = picture.Row(y);
      for (int x = 0; x < picture.width; ++x)
        if (grey[x] >= 128) row[x / 8] |= std::uint8_t(0x80u >> (x % 8));
      rows[std::size_t(y)] = row;
    }
  } else {
    for (int y = 0; y < picture.height; ++y) rows[std::size_t(y)] = const_cast<png_bytep>(picture.Row(y));
  }
  Failure failure;
  const int colourType = picture.channels == kRgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  if (!WriteRows(picture.width, picture.height, depth == PngDepth::Bilevel ? 1 : 8, colourType, rows.data(), &sink,
                 &failure)) {
    error = std::string("cannot encode the PNG: ") + failure.text;
    return false;
  }
  return true;
}

}  // namespace

bool EncodePng(const GreyImage& picture, std::string& bytes, std::string& error, PngDepth depth) {
  std::string out;
  Sink sink{.bytes = &out};
  if (!Encode(picture, sink, error, depth)) return false;
  bytes = std::move(out);
  return true;
}

bool WritePng(const std::string& path, const GreyImage& picture, std::string& error, PngDepth depth) {
  // A picture that cannot be a PNG leaves the file alone.
  if (error = Unwritable(picture, depth); !error.empty()) {
    error = path + ": " + error;
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  Sink sink{.file = file};
  const bool encoded = Encode(picture, sink, error, depth);
  const bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  // Only a fault of the disk or of memory comes here: what was written goes.
  if (encoded || sink.file_error)
    error = std::string("cannot write: ") + std::strerror(sink.file_error ? sink.file_error : errno ? errno : EIO);
  error = path + ": " + error;
  std::remove(path.c_str());
  return false;
}

bool DecodePng(std::string_view bytes, std::string_view name, GreyImage& picture, std::string& error,
               PngChannels channels) {
  const std::string file(name);
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    error = file + ": not a PNG file";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = file + ": damaged PNG: " + png.message;
    png_image_free(&png);
    return false;
  }
  if (png.width == 0 || png.height == 0 || (long long)png.width * png.height > kMaxPixels) {
    error = file + ": a picture of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels is too large (at most " + std::to_string(kMaxPixels) + " pixels)";
    png_image_free(&png);
    return false;
  }
  const bool colour = channels == PngChannels::AsStored && (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  GreyImage read(int(png.width), int(png.height), 255, colour ? kRgb : kGrey);
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&png, &white, read.pixels.data(), 0, nullptr)) {
    error = file + ": damaged PNG: " + png.message;
    png_image_free(&png);
    return false;
  }
  picture = std::move(read);
  return true;
}

bool ReadPng(const std::string& path, GreyImage& picture, std::string& error, PngChannels channels) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  const std::string tooLarge = path + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB, too large for a picture";
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > kMaxFileBytes) {
    std::fclose(file);
    error = tooLarge;
    return false;
  }
  // The signature first, so that a stream that is no PNG (a device, a
  // pipe of something else) is not read to its end; one that is, only as
  // far as a file may go.
  std::string bytes(sizeof kSignature, '\0');
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  bool overlong = false;
  if (got == bytes.size() && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0) {
    char block[65536];
    while (!overlong && (got = std::fread(block, 1, sizeof block, file)) > 0) {
      bytes.append(block, got);
      overlong = (long long)bytes.size() > kMaxFileBytes;
    }
  } else {
    bytes.resize(got);
  }
  const bool failed = std::ferror(file);
  const int readErrno = errno;
  std::fclose(file);
  if (overlong) {
    error = tooLarge;
    return false;
  }
  if (failed) {
    error = path + ": cannot read: " + std::strerror(readErrno);
    return false;
  }
  return DecodePng(bytes, path, picture, error, channels);
}

}  // namespace image
