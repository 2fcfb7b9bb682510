// PNG files through the image library: greyscale and colour written and read
// back, any other kind of PNG read as greyscale, and the errors naming the
// file. The
// pictures of other kinds are made with libpng itself.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/png.h"

namespace image {
namespace {

// A PNG of `format` (libpng's PNG_FORMAT_*) holding `samples`, one row.
std::string Made(png_uint_32 format, int width, const std::vector<std::uint16_t>& samples) {
  // The simplified libpng interface needs the struct zeroed and its version set before any call,
  // or the write is refused.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = 1;
  png.format = format;
  std::vector<std::uint8_t> bytes;
  // Linear formats take two bytes a component and the others one. The sample 20000 is 0x4E20 and
  // goes in as 0x20, 0x4E.
  if (format & PNG_FORMAT_FLAG_LINEAR) {
    for (std::uint16_t s : samples) bytes.insert(bytes.end(), {std::uint8_t(s), std::uint8_t(s >> 8)});  // host order
  } else {
    for (std::uint16_t s : samples) bytes.push_back(std::uint8_t(s));
  }
  // With no buffer the first call only reports the size needed, and the second fills the buffer
  // and sets size to the bytes written. The stride of 0 means rows packed without gaps, and the 0
  // before the pixel data keeps 16-bit samples from being reduced to 8.
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, bytes.data(), 0, nullptr)) << png.message;
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, bytes.data(), 0, nullptr)) << png.message;
  out.resize(size);
  return out;
}

// EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. After a
// failed decode the callers still get a vector, which is why they check its size before indexing.
std::vector<int> GreyOf(const std::string& png) {
  GreyImage picture;
  std::string error;
  EXPECT_TRUE(DecodePng(png, "test.png", picture, error)) << error;
  return std::vector<int>(picture.pixels.begin(), picture.pixels.end());
}

TEST(Png, GreyWrittenReadsBackExactly) {
  GreyImage picture(300, 7);
  // A row of 300 runs through all 256 grey values, and the step of 37 starts each row on another
  // value (0, 37, 74 and so on), so swapped rows or a wrong stride would show.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 300; ++x) picture.At(x, y) = std::uint8_t((x + 37 * y) % 256);
  std::string png, error;
  ASSERT_TRUE(EncodePng(picture, png, error)) << error;
  // The signature takes 8 bytes, the chunk length 4 and the type IHDR 4, so the width is at 16,
  // the height at 20, the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], 0) << "colour type: greyscale";
  GreyImage read;
  ASSERT_TRUE(DecodePng(png, "grey.png", read, error)) << error;
  EXPECT_EQ(read.width, 300);
  EXPECT_EQ(read.height, 7);
  EXPECT_EQ(read.pixels, picture.pixels);
}

TEST(Png, BilevelSplitsAtHalfGrey) {
  GreyImage picture(10, 1);
  // 127 and 128 sit on either side of the split. Ten pixels at one bit each fill one byte and a
  // quarter of the next, so a partly used last byte is covered too.
  picture.pixels = {0, 127, 128, 255, 30, 200, 0, 0, 255, 1};
  std::string png, error;
  ASSERT_TRUE(EncodePng(picture, png, error, PngDepth::Bilevel)) << error;
  EXPECT_EQ(png[24], 1) << "bit depth";
  EXPECT_EQ(GreyOf(png), (std::vector<int>{0, 0, 255, 255, 0, 255, 0, 0, 255, 0}));
}

// A colour picture is a colour PNG, read back sample for sample when colour
// is asked for, and as its luminance when it is not; a grey PNG stays one
// channel either way.
TEST(Png, ColourWrittenReadsBackExactly) {
  GreyImage picture(5, 2, 0, kRgb);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < kRgb; ++c) picture.At(x, y, c) = std::uint8_t(50 * x + 20 * y + 7 * c);
  picture.At(4, 1, 0) = 255, picture.At(4, 1, 1) = 0, picture.At(4, 1, 2) = 0;  // pure red
  std::string png, error;
  ASSERT_TRUE(EncodePng(picture, png, error)) << error;
  EXPECT_EQ(png[25], 2) << "colour type: RGB";
  GreyImage read;
  ASSERT_TRUE(DecodePng(png, "colour.png", read, error, PngChannels::AsStored)) << error;
  EXPECT_EQ(read.channels, kRgb);
  EXPECT_EQ(read.width, 5);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.pixels, picture.pixels);

  GreyImage grey;
  ASSERT_TRUE(DecodePng(png, "colour.png", grey, error)) << error;
  EXPECT_EQ(grey.channels, kGrey);
  EXPECT_EQ(grey.pixels.size(), 10u);
  EXPECT_GT(grey.At(4, 1), 0) << "red is a mid grey";
  EXPECT_LT(grey.At(4, 1), 128);

  ASSERT_TRUE(EncodePng(GreyImage(3, 3, 90), png, error)) << error;
  ASSERT_TRUE(DecodePng(png, "grey.png", read, error, PngChannels::AsStored)) << error;
  EXPECT_EQ(read.channels, kGrey);
  EXPECT_EQ(read.pixels, std::vector<std::uint8_t>(9, 90));

  EXPECT_FALSE(EncodePng(picture, png, error, PngDepth::Bilevel));
  EXPECT_EQ(error, "a colour picture cannot be written as a bilevel PNG");
  GreyImage fourChannels(2, 2, 0, 4);
  EXPECT_FALSE(EncodePng(fourChannels, png, error));
  EXPECT_EQ(error, "a picture of 4 channels cannot be written as PNG");
}

// Other kinds of PNG come back as the grey a reader sees: grey kept, colour by
// its luminance (green brightest, blue darkest), transparency on white paper,
// 16-bit samples reduced to 8.
TEST(Png, OtherKindsReadAsGrey) {
  // Equal red, green and blue must come back as exactly that value, so the luminance weights have
  // to add up to one.
  EXPECT_EQ(GreyOf(Made(PNG_FORMAT_RGB, 4, {0, 0, 0, 255, 255, 255, 90, 90, 90, 200, 200, 200})),
            (std::vector<int>{0, 255, 90, 200}));
  // Only the order of the three is checked, so the test does not depend on the exact weights.
  const std::vector<int> colours = GreyOf(Made(PNG_FORMAT_RGB, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255}));
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_GT(colours[1], colours[0]);
  EXPECT_GT(colours[0], colours[2]);
  EXPECT_GT(colours[2], 0);

  // Pairs of grey and alpha. Half-transparent black on white gives 127 when the bytes are mixed
  // directly and about 187 when mixed in linear light; the bounds below admit both.
  const std::vector<int> alpha = GreyOf(Made(PNG_FORMAT_GA, 3, {0, 0, 0, 255, 0, 128}));
  ASSERT_EQ(alpha.size(), 3u);
  EXPECT_EQ(alpha[0], 255) << "transparent black is the paper";
  EXPECT_EQ(alpha[1], 0) << "opaque black stays black";
  EXPECT_GT(alpha[2], 60);
  EXPECT_LT(alpha[2], 230);
  EXPECT_EQ(GreyOf(Made(PNG_FORMAT_RGBA, 2, {10, 200, 30, 0, 0, 0, 0, 255})), (std::vector<int>{255, 0}));

  // Only the ends of the range are exact. Keeping the high byte of 20000 would give 78 and sRGB
  // encoding about 150, so the middle is only bounded.
  const std::vector<int> deep = GreyOf(Made(PNG_FORMAT_LINEAR_Y, 3, {0, 65535, 20000}));
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[0], 0);
  EXPECT_EQ(deep[1], 255);
  EXPECT_GT(deep[2], 0);
  EXPECT_LT(deep[2], 255);
}

// The IHDR of `png` made to say width x height, its CRC made right again.
std::string Resized(std::string png, png_uint_32 width, png_uint_32 height) {
  // PNG stores integers high byte first: 9000 is 0x2328 and becomes 00 00 23 28.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and its 13 data bytes, 17 from offset 12, but not the length
  // before them, and is stored right behind at 29. With the old CRC the picture would be refused
  // as damaged, not as too large.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  return png;
}

TEST(Png, BadFilesAreNamed) {
  std::string good, error;
  ASSERT_TRUE(EncodePng(GreyImage(64, 64, 100), good, error));
  std::string badCrc = good;
  // Changes the top byte of the height, from 64 to 16777280, and leaves the CRC as it was. The
  // message expected is the one for damage, so the false height must not be believed first.
  badCrc[20] ^= 1;
  struct Case {
    const char* what;
    std::string bytes, message;
  };
  for (const Case& c : {Case{"empty", "", "fax.png: not a PNG file"},
                        Case{"text", "P5\n2 2\n255\nabcd", "fax.png: not a PNG file"},
                        Case{"signature only", good.substr(0, 8), "fax.png: damaged PNG"},
                        Case{"cut short", good.substr(0, good.size() / 2), "fax.png: damaged PNG"},
                        Case{"header CRC wrong", badCrc, "fax.png: damaged PNG"},
                        Case{"too large", Resized(good, 9000, 9000), "fax.png: a picture of 9000 x 9000 pixels is too large"}}) {
    // A 1 x 1 picture and an empty error for each case, so that a change to the picture is seen
    // and a message left from the case before cannot pass.
    GreyImage picture(1, 1);
    error.clear();
    EXPECT_FALSE(DecodePng(c.bytes, "fax.png", picture, error)) << c.what;
    // Compares only the start, so the decoder may add details after it.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.what << ": " << error;
    EXPECT_EQ(picture.width, 1) << c.what << ": the picture is left alone";
  }
  EXPECT_FALSE(EncodePng(GreyImage(0, 5), good, error));
  EXPECT_NE(error.find("empty picture"), std::string::npos) << error;
}

TEST(Png, FilesAreNamedInErrors) {
  // The process id keeps test runs at the same time out of each other's folders.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("image_png_test." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "chart.png").string();
  std::string error;
  GreyImage picture(5, 3, 40), read;
  ASSERT_TRUE(WritePng(file, picture, error)) << error;
  ASSERT_TRUE(ReadPng(file, read, error)) << error;
  EXPECT_EQ(read.pixels, picture.pixels);

  const std::string missing = (folder / "none.png").string();
  EXPECT_FALSE(ReadPng(missing, read, error));
  EXPECT_EQ(error, missing + ": cannot open: No such file or directory");
  // A folder can be opened but not read, which reaches the second of the two system errors.
  EXPECT_FALSE(ReadPng(folder.string(), read, error));
  EXPECT_EQ(error, folder.string() + ": cannot read: Is a directory");
  // A file larger than any chart is refused before it is read into memory
  // (a sparse one here, so the test writes nothing).
  const std::string huge = (folder / "huge.png").string();
  {
    // The block closes the stream, so the signature is on disk before the file is resized. With a
    // valid signature, only the size is left as a reason to refuse it.
    std::ofstream out(huge, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
  }
  std::filesystem::resize_file(huge, std::uintmax_t(kMaxFileBytes) + 1);
  EXPECT_FALSE(ReadPng(huge, read, error));
  EXPECT_EQ(error, huge + ": larger than 256 MiB, too large for a picture");
  // The folder "no" is never created, so writing must fail rather than make it.
  const std::string unwritable = (folder / "no" / "chart.png").string();
  EXPECT_FALSE(WritePng(unwritable, picture, error));
  EXPECT_EQ(error, unwritable + ": cannot write: No such file or directory");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace image
