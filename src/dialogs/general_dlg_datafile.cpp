// The data file check of the general dialog: the channels a recording file names.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/headel.h"

namespace vexal::dialogs::general {
namespace {

// The channel numbers of a file without a recording header: 6-byte pulse records, the
// channel in the first byte counted from 0; records 1 to 999 as far as the file holds them.
std::vector<int64_t> pulse_channels(const uint8_t* p, uint32_t size) {
  std::vector<int64_t> v;
  for (uint32_t r = 1; r <= 999 && (r + 1) * 6 <= size; ++r) v.push_back(int64_t(p[r * 6]) + 1);
  return v;
}

// The channel numbers of a recording header. Entries the block does not hold whole end the
// list: a damaged header names no channels beyond its end.
std::vector<int64_t> header_channels(void* block, uint32_t size) {
  std::unique_ptr<THeadel> h(THeadelCreate(0));
  h->SetHead(block);
  std::vector<int64_t> v;
  char c;
  for (int i = 0; i < 6; ++i) h->PeekChar(c);
  uint32_t length;
  uint16_t word, count;
  if (size < 14) return v;
  h->PeekLongWord(length);
  h->PeekWord(word);
  h->PeekWord(count);
  const uint8_t* bytes = static_cast<const uint8_t*>(block);
  for (uint16_t k = 0; k < count; ++k) {
    const uint32_t at = h->Cur;
    if (uint64_t(at) + 4 > size || uint64_t(at) + 4 + bytes[at + 3] + 2 > size) break;
    uint16_t number, tail;
    uint8_t b;
    std::string name;
    h->PeekWord(number);
    h->PeekByte(b);
    h->PeekString(name);
    h->PeekWord(tail);
    v.push_back(number);
  }
  return v;
}

}  // namespace

void check_data_file(TCfgGeneralDlg& d, TCfgZov& cfg) {
  if (!platform::file_exists(cfg.FileName)) {
    if (platform::message_box(u"Искать файл?", u"Файл данных не найден", platform::kMbYesNo) !=
        platform::kIdYes)
      return;
    if (auto name = choose_file(false, kBldFilter)) {
      cfg.FileName = *name;
      cfg.NmSource = *name;
      d.EdSource->SetText(*name);
    }
    return;
  }
  cfg.NmSource = cfg.FileName;
  // A recording file may run to gigabytes; only its head is read: the first 1,000 pulse
  // records, or the header with as many entries as it counts.
  constexpr uint64_t kPulseHead = 1000 * 6, kEntry = 2 + 1 + 256 + 2;
  auto head = platform::read_file_head(cfg.FileName, kPulseHead);
  if (!head || head->empty()) return;
  std::vector<int64_t> channels;
  if (head->size() >= 6 && CheckHead(head->data())) {
    if (head->size() >= 14) {
      const uint16_t count = uint16_t((*head)[12] | (*head)[13] << 8);
      head = platform::read_file_head(cfg.FileName, 14 + count * kEntry);
      if (!head) return;
    }
    void* block = std::malloc(head->size());
    if (!block) return;
    std::memcpy(block, head->data(), head->size());
    channels = header_channels(block, uint32_t(head->size()));  // the header object releases the block
  } else {
    channels = pulse_channels(head->data(), uint32_t(head->size()));
  }
  bool added = false;
  for (int64_t ch : channels) {
    const std::u16string name = WithNumber(kChannelPrefix, ch);
    if (d.CbxNmChan->Items.IndexOf(name) >= 0) continue;
    d.CbxNmChan->Items.Add(name);
    added = true;
  }
  if (added)
    platform::message_box(u"каналы,упомянутые в конфигурации отсутствуют в Файле", u"несоответствие каналов",
                          platform::kMbOk);
}

}  // namespace vexal::dialogs::general
