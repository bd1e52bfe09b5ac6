// Small recordings for the command's tests, written through the library.
#include "recordings.h"

#include <memory>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd::test {

namespace {

std::filesystem::path write(const std::filesystem::path& p, bool duva,
                            const std::vector<TestChannel>& channels, const std::string& product,
                            const std::string& test) {
  std::unique_ptr<TDataF> f(
      TDataFCreateNew(u16path(p), utf16(product), utf16(test), duva ? ftUsm : ftTolm, 0, 0, 0));
  for (const TestChannel& c : channels)
    TDataFAddBuffer(f.get(), int32_t(c.values.size()), u"single", c.x.empty() ? u"uniform" : u"double",
                    c.values.data(), c.x.empty() ? nullptr : c.x.data(), utf16(c.name), u"", utf16(c.units),
                    c.x.empty() ? u"s" : u"deg", c.freq, 0, 0.0f, 1.0f, nullptr);
  return std::filesystem::path(utf8(f->DaName));
}

}  // namespace

std::filesystem::path write_tolm(const std::filesystem::path& dir, const std::vector<TestChannel>& channels,
                                 const std::string& product, const std::string& test) {
  return write(dir, false, channels, product, test);
}

std::filesystem::path write_duva(const std::filesystem::path& file, const std::vector<TestChannel>& channels,
                                 const std::string& product, const std::string& test) {
  return write(file, true, channels, product, test);
}

std::vector<TestChannel> sample_channels() {
  return {{"speed", "rpm", {2000, 2000.5f, 2001.25f, -3.5e-7f, 1e30f}, {}, 50},
          {"tip", "mm", {0.125f, -0.25f, 0.1f}, {0.5, 90.25, 180.125}, 1}};
}

}  // namespace vexal::cmd::test
