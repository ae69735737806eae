// The libjpeg writer on its own: pictures of every size round-trip through a JPEG reader,
// malformed pictures are refused without touching the disk.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "tests/support/test_files.h"
#include "widgets/charts/jpeg_file.h"

namespace {

// Builds rows of 3-byte RGB pixels, each row stride bytes apart. The padding after each row's
// pixels is left as 0xEE, so reading padding as pixels would change colours. For example, width 33
// with stride 112 gives 99 pixel bytes and 13 padding bytes per row.
std::vector<uint8_t> Filled(int width, int height, size_t stride, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(height), 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &pixels[static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x)];
      pixel[0] = r;
      pixel[1] = g;
      pixel[2] = b;
    }
  }
  return pixels;
}

TEST(JpegFileTest, PicturesRoundTripWithTheirSizeAndColour) {
  struct Case { int width; int height; size_t stride; };
  // The cases are a single pixel, a packed 700x300 picture (stride 2100 is 3 * 700) and a 33x17
  // picture with padded rows.
  for (Case c : {Case{1, 1, 3}, Case{700, 300, 2100}, Case{33, 17, 112}}) {
    std::vector<uint8_t> pixels = Filled(c.width, c.height, c.stride, 200, 40, 90);
    std::string path = zv::test::ScratchPath("plain.jpg");
    ASSERT_TRUE(WriteJpegFile(path, {pixels.data(), c.width, c.height, c.stride}, 90));
    QImage picture(QString::fromStdString(path));
    ASSERT_EQ(picture.size(), QSize(c.width, c.height));
    // The last pixel lies furthest into the buffer, so any stride error shows there.
    QColor colour = picture.pixelColor(c.width - 1, c.height - 1);
    EXPECT_NEAR(colour.red(), 200, 6);
    EXPECT_NEAR(colour.green(), 40, 6);
    EXPECT_NEAR(colour.blue(), 90, 6);
  }
}

TEST(JpegFileTest, LargeOutputSpansManyBufferChunks) {
  const int width = 700, height = 300;
  std::vector<uint8_t> noise(static_cast<size_t>(width) * height * 3);
  // The fixed seed 7 makes the noise repeatable. Noise compresses poorly, so the file must pass
  // 200 KiB.
  std::mt19937 random(7);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  std::string path = zv::test::ScratchPath("noise.jpg");
  ASSERT_TRUE(WriteJpegFile(path, {noise.data(), width, height, width * 3u}, 100));
  EXPECT_GT(zv::test::ReadBytes(path).size(), 200u * 1024);
  EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(width, height));
}

TEST(JpegFileTest, MalformedPicturesAreRefused) {
  std::vector<uint8_t> pixels = Filled(4, 4, 12, 1, 2, 3);
  std::string path = zv::test::ScratchPath("refused.jpg");
  struct Case { RgbPicture picture; int quality; };
  // The refused cases are null pixels, zero width, negative height, a stride of 11 below 3 * 4,
  // quality 0 and 101, and a width of 70000 with stride 210000.
  const Case cases[] = {
      {{nullptr, 4, 4, 12}, 90},     {{pixels.data(), 0, 4, 12}, 90}, {{pixels.data(), 4, -1, 12}, 90},
      {{pixels.data(), 4, 4, 11}, 90}, {{pixels.data(), 4, 4, 12}, 0},  {{pixels.data(), 4, 4, 12}, 101},
      {{pixels.data(), 70000, 1, 210000}, 90},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteJpegFile(path, c.picture, c.quality));
    // Every case uses the same path, so any file left behind by a refusal fails this check.
    EXPECT_FALSE(zv::test::FileExists(path));
  }
}

}  // namespace
