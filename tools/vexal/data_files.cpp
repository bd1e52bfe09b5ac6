// Writing the command's recordings in either format.
#include "data_files.h"

#include <memory>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

void write_data_file(const std::filesystem::path& target, bool duva, const std::vector<Channel>& channels,
                     const std::string& product, const std::string& test,
                     const std::function<void(uint64_t, uint64_t)>& progress) {
  std::unique_ptr<TDataF> f(
      TDataFCreateNew(u16path(target), utf16(product), utf16(test), duva ? ftUsm : ftTolm, 0, 0, 0.0f));
  // The descriptor is saved once, with every channel.
  vexal::DataFBatch batch(f.get());
  uint64_t done = 0;
  for (const Channel& c : channels) {
    TDataFAddBuffer(f.get(), int32_t(c.values->size()), u"single", u"uniform", c.values->data(), nullptr,
                    utf16(c.name), u"", utf16(c.units), u"rev", 1.0f, 0, 0.0f, 1.0f, nullptr);
    if (progress) progress(++done, channels.size());
  }
  batch.Commit();
}

}  // namespace vexal::cmd
