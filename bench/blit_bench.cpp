// The keyed copy against SDL's own colour-keyed blit of the same pictures: the whole
// background, one 70 x 70 stone frame from its sheet, and the 70 x 44 hand. SDL converts an
// 8-bit indexed surface (palette, colour key 0) into a 16-bit 5-6-5 surface; blitKeyed
// converts the same indexes through the same colours into a 5-6-5 back buffer. A third
// contender is the plain per-pixel loop that tests every pixel against all four edges.
//
// The forged pictures are used when a data/ directory is found (ZOLBAX_DATA, ./data, or
// ../data beside this program); otherwise pictures of the same sizes are made up. At the end
// the times are set side by side as ratios.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/pcx.h"

namespace {

struct TestPicture {
  std::string file;
  int width, height;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 768 bytes
  Pixel16 colours[256];
  bool forged = false;
};

// Where a picture goes, and which part of it.
struct Job {
  TestPicture* picture;
  int srcX, srcY, w, h, dstX, dstY;
};

std::filesystem::path findData(const char* argv0) {
  namespace fs = std::filesystem;
  std::vector<fs::path> tries;
  if (const char* env = std::getenv("ZOLBAX_DATA")) tries.emplace_back(env);
  tries.emplace_back("data");
  std::error_code ec;
  const fs::path self = fs::canonical("/proc/self/exe", ec);
  if (!ec) tries.push_back(self.parent_path().parent_path() / "data");
  tries.push_back(fs::path(argv0).parent_path() / ".." / "data");
  for (const fs::path& p : tries) {
    if (fs::is_regular_file(p / "H_grund_3.pcx", ec)) return p;
  }
  return {};
}

void load(TestPicture& pic, const std::filesystem::path& dataDir) {
  pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, 0);
  pic.palette.assign(768, 0);
  bool ok = false;
  if (!dataDir.empty()) {
    std::ifstream in(dataDir / pic.file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IndexedImage image{pic.pixels.data(), pic.width, pic.height};
    ok = decodePcx(bytes.data(), bytes.size(), image, pic.palette.data()) == PcxFault::None;
  }
  pic.forged = ok;
  if (!ok) {
    // A made-up picture: a ramp with a round opaque middle and a transparent rim.
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) {
        const int cx = x % 70 - 35, cy = y % 70 - 35;
        const bool inside = pic.width >= 1024 || cx * cx + cy * cy < 30 * 30;
        pic.pixels[static_cast<size_t>(y) * pic.width + x] = inside ? static_cast<uint8_t>(1 + (x + y) % 255) : 0;
      }
    }
    for (int i = 0; i < 256; ++i) {
      pic.palette[3 * i] = static_cast<uint8_t>(i);
      pic.palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
      pic.palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    pic.palette[0] = pic.palette[1] = pic.palette[2] = 0;
  }
  display.colourDepth = 16;
  for (int k = 0; k < 256; ++k) {
    pic.colours[k] = packRgb(pic.palette[3 * k], pic.palette[3 * k + 1], pic.palette[3 * k + 2]);
  }
}

TestPicture background{"H_grund_3.pcx", 1024, 768, {}, {}, {}, false};
TestPicture stones{"steinesw.pcx", 700, 140, {}, {}, {}, false};
TestPicture hand{"hand_v.pcx", 70, 44, {}, {}, {}, false};

const Job kBackground{&background, 0, 0, 1024, 768, 0, 0};
const Job kStone{&stones, 70, 0, 70, 70, 405, 195};
const Job kHand{&hand, 0, 0, 70, 44, 512, 384};

std::vector<uint16_t> screen(1024 * 768);

void pointViewAtScreen() {
  display.view.screenPixels = screen.data();
  display.view.pitch = 2048;
}

// ---- the three ways ----------------------------------------------------------------------

void BM_BlitKeyed(benchmark::State& state, const Job* job) {
  pointViewAtScreen();
  const TestPicture& p = *job->picture;
  for (auto _ : state) {
    blitKeyed(job->srcX, job->srcY, job->w, job->h, job->dstX, job->dstY, p.pixels.data(), p.colours,
              p.width, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * job->w * job->h);
}

// Every pixel tested against all four edges, one at a time.
void perPixelBlit(const Job& job) {
  const TestPicture& p = *job.picture;
  const uint8_t* src = p.pixels.data() + job.srcY * p.width + job.srcX;
  for (int r = 0; r < job.h; ++r, src += p.width) {
    const int y = job.dstY + r;
    for (int c = 0; c < job.w; ++c) {
      const int x = job.dstX + c;
      if (x < 0 || x >= 1024 || y < 0 || y >= 768) continue;
      const Pixel16 v = p.colours[src[c]];
      if (v != 0) screenAt(x, y) = v;
    }
  }
}

void BM_PerPixel(benchmark::State& state, const Job* job) {
  pointViewAtScreen();
  for (auto _ : state) {
    perPixelBlit(*job);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * job->w * job->h);
}

struct SdlPair {
  SDL_Surface* src = nullptr;
  SDL_Surface* dst = nullptr;
};

SdlPair makeSdlPair(TestPicture& p) {
  SdlPair s;
  s.src = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 8, p.width,
                                             SDL_PIXELFORMAT_INDEX8);
  s.dst = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 16, SDL_PIXELFORMAT_RGB565);
  if (s.src == nullptr || s.dst == nullptr) return s;
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = SDL_Color{p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2], 255};
  }
  SDL_SetPaletteColors(s.src->format->palette, colours, 0, 256);
  SDL_SetColorKey(s.src, SDL_TRUE, 0);
  SDL_SetSurfaceBlendMode(s.src, SDL_BLENDMODE_NONE);
  return s;
}

void sdlBlit(const SdlPair& s, const Job& job) {
  SDL_Rect from{job.srcX, job.srcY, job.w, job.h};
  SDL_Rect to{job.dstX, job.dstY, job.w, job.h};
  SDL_BlitSurface(s.src, &from, s.dst, &to);
}

void BM_SdlBlitSurface(benchmark::State& state, const Job* job) {
  SdlPair s = makeSdlPair(*job->picture);
  if (s.src == nullptr || s.dst == nullptr) return state.SkipWithError(SDL_GetError());
  for (auto _ : state) {
    sdlBlit(s, *job);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * job->w * job->h);
  // The two must agree on every pixel for the comparison to mean anything.
  pointViewAtScreen();
  std::fill(screen.begin(), screen.end(), uint16_t{0x1234});
  SDL_FillRect(s.dst, nullptr, 0x1234);
  const TestPicture& p = *job->picture;
  blitKeyed(job->srcX, job->srcY, job->w, job->h, job->dstX, job->dstY, p.pixels.data(), p.colours, p.width, 0);
  sdlBlit(s, *job);
  int differ = 0;
  for (int y = 0; y < 768; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s.dst->pixels) + y * s.dst->pitch);
    for (int x = 0; x < 1024; ++x) differ += row[x] != screen[static_cast<size_t>(y) * 1024 + x];
  }
  state.counters["pixels_differing_from_blitKeyed"] = differ;
  SDL_FreeSurface(s.src);
  SDL_FreeSurface(s.dst);
}

// ---- the ratios ----------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // CPU time: the machine may be shared, and a blit never waits for anything.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration) {
        times_[name] = r.GetAdjustedCPUTime();
      } else if (r.aggregate_name == "median") {
        medians_[name] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, t] : medians_) times_[name] = t;
    std::printf("\nCPU time of the other / CPU time of blitKeyed (above 1: blitKeyed is faster)\n");
    for (const char* what : {"background", "stone", "hand"}) {
      const std::string ours = std::string("BM_BlitKeyed/") + what;
      const std::string sdl = std::string("BM_SdlBlitSurface/") + what;
      const std::string plain = std::string("BM_PerPixel/") + what;
      if (times_.count(ours) && times_.count(sdl) && times_.count(plain)) {
        std::printf("  %-11s  vs SDL %.2f   vs per-pixel loop %.2f\n", what, times_[sdl] / times_[ours],
                    times_[plain] / times_[ours]);
      }
    }
  }

 private:
  std::map<std::string, double> times_, medians_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path data = findData(argv[0]);
  for (TestPicture* p : {&background, &stones, &hand}) load(*p, data);
  benchmark::AddCustomContext("pictures", background.forged ? "forged, from " + data.string() : "made up");

  const std::pair<const char*, const Job*> jobs[] = {
      {"background", &kBackground}, {"stone", &kStone}, {"hand", &kHand}};
  for (const auto& [name, job] : jobs) {
    benchmark::RegisterBenchmark((std::string("BM_BlitKeyed/") + name).c_str(), BM_BlitKeyed, job);
    benchmark::RegisterBenchmark((std::string("BM_SdlBlitSurface/") + name).c_str(), BM_SdlBlitSurface, job);
    benchmark::RegisterBenchmark((std::string("BM_PerPixel/") + name).c_str(), BM_PerPixel, job);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
