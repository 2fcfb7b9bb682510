/*
 * Converts between the fax code's grey pictures and the shared PNG module's images, turning that
 * module's false return and error text into a thrown PngError.
 */
#include "png_file.h"

#include "image/png.h"

namespace talvo_fax {

talvo::fax::GreyPicture ReadGreyPng(const std::string& path) {
  image::GreyImage picture;
  std::string error;
  if (!image::ReadPng(path, picture, error)) throw PngError(error);
  return {picture.width, picture.height, std::move(picture.pixels)};
}

void WriteGreyPng(const std::string& path, const talvo::fax::GreyPicture& picture) {
  image::GreyImage out;
  out.width = picture.width;
  out.height = picture.height;
  // Copied, not moved: the caller keeps its picture.
  out.pixels = picture.pixels;
  std::string error;
  if (!image::WritePng(path, out, error)) throw PngError(error);
}

}  // namespace talvo_fax
