// The window's renderer: a GPU's GL when there is a GPU, SDL's own software renderer when
// the only GL would rasterise on the CPU, and whatever the user names.
#include <gtest/gtest.h>

#include "platform/drivers/sdl/render_path.h"

namespace dg {
namespace {

TEST(RenderPath, TheUsersDriverFirstThenAGpuElseSoftware) {
  const struct {
    const char* requested;
    bool gpu;
    RenderPathStart expected;
  } cases[] = {
      {"", true, RenderPathStart::Accelerated},
      {"", false, RenderPathStart::Software},
      {"opengl", false, RenderPathStart::Requested},
      {"software", true, RenderPathStart::Requested},
  };
  for (auto& c : cases)
    EXPECT_EQ(ChooseRenderPath({c.requested, c.gpu}), c.expected) << "'" << c.requested << "' gpu " << c.gpu;
}

TEST(RenderPath, SoftwareGlIsToldFromAGpusByItsRendererName) {
  const struct {
    const char* glRenderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"Gallium 0.4 on softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(IsSoftwareGl(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
}  // namespace dg
