// .npy arrays and the .npz zip container, written by hand.
#include "npy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "file_errors.h"

namespace vexal::cmd {

namespace {

static_assert(std::endian::native == std::endian::little, "the files hold little-endian values");

constexpr std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrc = crc_table();

uint32_t crc32(uint32_t crc, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = kCrc[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Little-endian fields of the zip records.
struct Record {
  std::string bytes;
  Record& u16(uint32_t v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
    return *this;
  }
  Record& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Record& text(const std::string& s) {
    bytes += s;
    return *this;
  }
};

// Stored (method 0), dated 1980-01-01 00:00, the name in UTF-8 (flag bit 11).
constexpr uint32_t kVersion = 20, kFlags = 0x0800, kDosDate = 0x21;

Record local_header(const std::string& name, uint32_t crc, uint32_t size) {
  Record r;
  r.u32(0x04034b50).u16(kVersion).u16(kFlags).u16(0).u16(0).u16(kDosDate).u32(crc).u32(size).u32(size);
  r.u16(uint32_t(name.size())).u16(0).text(name);
  return r;
}

}  // namespace

void write_npy(const std::vector<double>& axis, const std::vector<float>& values, const ByteSink& put) {
  const size_t n = std::min(axis.size(), values.size());
  std::string head = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(n) + ", 2), }";
  // Magic, version, header length, then the header padded so that the data start at a
  // multiple of 64 bytes, ending in a line feed.
  head.append(64 - (10 + head.size() + 1) % 64, ' ');
  if (head.size() + 1 + 10 > 64 * 1024) throw std::runtime_error("npy header too long");
  head += '\n';
  std::string pre = "\x93NUMPY\x01";
  pre += '\0';
  pre += char(head.size() & 0xFF);
  pre += char(head.size() >> 8);
  put(pre.data(), pre.size());
  put(head.data(), head.size());
  double rows[2 * 4096];
  for (size_t i = 0; i < n;) {
    size_t k = 0;
    for (; k < 4096 && i < n; ++k, ++i) {
      rows[2 * k] = axis[i];
      rows[2 * k + 1] = double(values[i]);
    }
    put(rows, k * 2 * sizeof(double));
  }
}

NpzWriter::NpzWriter(const std::filesystem::path& p, bool replace) : path_(p), replace_(replace) {
  check_output_free(p, replace);
}

void NpzWriter::put(const void* data, size_t n) {
  bytes_.append(static_cast<const char*>(data), n);
  crc_ = crc32(crc_, data, n);
  at_ += n;
  if (at_ > 0xFFFFFFFFull)
    throw std::runtime_error(path_.string() + ": more than 4 GiB, beyond a plain zip file");
}

void NpzWriter::add(const std::string& name, const std::vector<double>& axis,
                    const std::vector<float>& values) {
  const std::string member = name + ".npy";
  Member m{member, 0, 0, uint32_t(at_)};
  // The header first with the size and checksum unknown, filled in once the data are out.
  const Record blank = local_header(member, 0, 0);
  put(blank.bytes.data(), blank.bytes.size());
  const uint64_t start = at_;
  crc_ = 0;
  write_npy(axis, values, [&](const void* d, size_t n) { put(d, n); });
  m.crc = crc_;
  m.size = uint32_t(at_ - start);
  const Record filled = local_header(member, m.crc, m.size);
  bytes_.replace(m.offset, filled.bytes.size(), filled.bytes.data(), filled.bytes.size());
  members_.push_back(m);
}

void NpzWriter::finish() {
  const uint32_t dir_at = uint32_t(at_);
  for (const Member& m : members_) {
    Record r;
    r.u32(0x02014b50).u16(kVersion).u16(kVersion).u16(kFlags).u16(0).u16(0).u16(kDosDate);
    r.u32(m.crc).u32(m.size).u32(m.size).u16(uint32_t(m.name.size())).u16(0).u16(0).u16(0).u16(0).u32(0);
    r.u32(m.offset).text(m.name);
    put(r.bytes.data(), r.bytes.size());
  }
  if (members_.size() > 0xFFFF) throw std::runtime_error(path_.string() + ": more than 65535 channels");
  Record end;
  end.u32(0x06054b50).u16(0).u16(0).u16(uint32_t(members_.size())).u16(uint32_t(members_.size()));
  end.u32(uint32_t(at_) - dir_at).u32(dir_at).u16(0);
  put(end.bytes.data(), end.bytes.size());
  check_output_free(path_, replace_);
  save_output(path_, bytes_);
}

}  // namespace vexal::cmd
