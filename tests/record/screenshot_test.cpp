// PrintScreen's file: the picture shown as a palette PNG named by its show time, in the pictures
// folder of the XDG user dirs when there is one, else in the current folder.
#include "record/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "display/scan_composer.h"
#include "tests/music/music_fixtures.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

// Saves one picture twice, with a user-dirs file that names an existing folder and then one that
// names a missing folder. Each result is read back through libpng's simplified API and checked for
// size, palette storage and its first two pixels. Both cases share the home and current folders,
// so the second rewrites the first's user-dirs file.
TEST(ScreenshotTest, ThePictureShownGoesToThePicturesFolderAsAPalettePng) {
  const ScratchDir home;
  const ScratchDir pictures;
  std::vector<std::uint8_t> picture(kScreenPixels, 3);
  picture[0] = 15;
  struct Case {
    const char* what;
    std::string user_dirs;  // written to $HOME/.config/user-dirs.dirs
    std::string folder;     // where the file must land
  };
  const Case cases[] = {
      {"user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures.path() + "\"\n", pictures.path()},
      {"a missing folder falls back to the current one", "XDG_PICTURES_DIR=\"$HOME/none\"\n", "."},
  };
  const ScratchDir cwd;
  const InDirectory here(cwd.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Env h("HOME", home.path().c_str());
    // A caller's XDG_CONFIG_HOME would move the config folder away from the file written below.
    const Env x("XDG_CONFIG_HOME", nullptr);
    const Env p("XDG_PICTURES_DIR", nullptr);
    ASSERT_EQ(std::system(("mkdir -p '" + home.path() + "/.config'").c_str()), 0);
    {
      std::FILE* f = std::fopen((home.path() + "/.config/user-dirs.dirs").c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.user_dirs.c_str(), f);
      std::fclose(f);
    }
    StderrCapture err;
    SaveScreenshot(picture.data(), 1234);
    const std::string said = err.Take();
    const std::string path = (c.folder == "." ? cwd.path() : c.folder) + "/tarvel-1234.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "not a palette PNG";
    // Sized while the format is still the palette one, at a byte a pixel: 640 * 480 * 3 = 921600
    // bytes. After the switch to RGB the macro would already count three.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image) * 3);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(rgb[0], PaletteColor(15).r);
    // Bytes 3 to 5 are the second pixel, index 3.
    EXPECT_EQ(rgb[3], PaletteColor(3).r);
    EXPECT_EQ(rgb[5], PaletteColor(3).b);
    // rfind from position 0 tests the prefix alone, leaving the path after it unchecked.
    EXPECT_EQ(said.rfind("tarvel: saved the picture shown at 1234 ms as ", 0), 0u) << said;
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace tarvel::testing
