#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace talvo_fax {

namespace {

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

}  // namespace

talvo::fax::GreyPicture ReadGreyPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw PngError(path + ": not a PNG image that can be read (" + image.message + ")");
  image.format = PNG_FORMAT_GRAY;
  talvo::fax::GreyPicture picture;
  picture.width = int(image.width);
  picture.height = int(image.height);
  if (image.width > 100000 || image.height > 100000 || std::size_t(image.width) * image.height > 200'000'000) {
    png_image_free(&image);
    throw PngError(path + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels is too large");
  }
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, picture.pixels.data(), 0, nullptr))
    throw PngError(path + ": " + image.message);
  return picture;
}

void WriteGreyPng(const std::string& path, const talvo::fax::GreyPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
    throw PngError(path + ": cannot be written (" + image.message + ")");
}

}  // namespace talvo_fax
