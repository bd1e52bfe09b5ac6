// vexal convert: every channel of a recording copied into a new file of either format.
#include "convert.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>

#include "convert_target.h"
#include "file_errors.h"
#include "recording.h"
#include "staged_output.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

void copy_channels(TDataF& src, TDataF& dst, bool duva) {
  // The new file's descriptor is saved once, with every channel.
  vexal::DataFBatch batch(&dst);
  for (int32_t i = 0; i < src.Nchan; ++i) {
    const TPassp ps = src.Passp[size_t(i)];
    float* y = nullptr;
    double* x = nullptr;
    const int32_t n = TDataFGet2ForeignSnglBuff(&src, i, y, x, nullptr);
    std::unique_ptr<float[]> ry(y);
    std::unique_ptr<double[]> rx(x);
    const bool with_x = x && !duva;
    const float freq = ps.Freq > 0 ? ps.Freq : 1.0f;
    TDataFAddBuffer1(&dst, n, u"single", with_x ? u"double" : u"uniform", y, x,
                     utf16(from_cp1251(ps.ParName)), utf16(from_cp1251(ps.CharName)),
                     utf16(from_cp1251(ps.YUnits)), utf16(from_cp1251(ps.XUnits)),
                     utf16(from_cp1251(ps.UTSparam)), freq, ps.CharTp, 0.0f, 1.0f, nullptr);
  }
  batch.Commit();
}

// Every passport field the new file does not give back as the source had it, one note per
// field: how many channels lost it and the first of them. The hardware numbers are left out:
// the library gives every new channel identifiers of its own.
std::vector<std::string> lost_fields(const TDataF& src, const TDataF& back, bool duva) {
  struct Field {
    const char* what;
    std::function<std::string(const TPassp&)> text;
  };
  auto number = [](double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  };
  const std::vector<Field> fields = {
      {"X units", [](const TPassp& p) { return from_cp1251(p.XUnits); }},
      {"units", [](const TPassp& p) { return from_cp1251(p.YUnits); }},
      {"characteristic", [](const TPassp& p) { return from_cp1251(p.CharName); }},
      {"characteristic type", [&](const TPassp& p) { return number(p.CharTp); }},
      // The DUVA file keeps the step, 1 / frequency, as a float: a rounding is no loss.
      {"sampling frequency", [&](const TPassp& p) { return number(float(p.Freq)); }},
      {"start mark", [&](const TPassp& p) { return number(p.Tn); }},
      {"end mark", [&](const TPassp& p) { return number(p.Tk); }},
      {"third axis",
       [&](const TPassp& p) {
         return p.ZAxis.ZSize == 0 ? std::string()
                                   : number(p.ZAxis.ZSize) + " " + from_cp1251(p.ZAxis.ZUnits);
       }},
      {"time-code parameters", [](const TPassp& p) { return from_cp1251(p.UTSparam); }},
  };
  std::vector<std::string> notes;
  const size_t n = std::min(src.Passp.size(), back.Passp.size());
  for (const Field& fd : fields) {
    size_t count = 0, first = 0;
    for (size_t i = 0; i < n; ++i) {
      const std::string was = fd.text(src.Passp[i]);
      if (was == fd.text(back.Passp[i])) continue;
      if (fd.what == std::string("sampling frequency") &&
          std::abs(src.Passp[i].Freq - back.Passp[i].Freq) <= 1e-6f * std::abs(src.Passp[i].Freq))
        continue;
      if (count++ == 0) first = i;
    }
    if (count == 0) continue;
    const std::string name = from_cp1251(src.Passp[first].ParName);
    std::string note = std::string(fd.what) + " not kept in " + std::to_string(count) + " channel(s), " +
                       in_quotes(name) + " had " + in_quotes(fd.text(src.Passp[first])) + ", the copy " +
                       in_quotes(fd.text(back.Passp[first]));
    if (duva && fd.what == std::string("X units"))
      note += ": a DUVA passport holds none, its axis reads as \"sample\"";
    notes.push_back(note);
  }
  return notes;
}

}  // namespace

int run_convert(const ConvertRequest& r, std::ostream& log, std::ostream& notes, std::ostream& err) {
  ConvertTarget target;
  const std::string& given = r.in;
  try {
    const fs::path in = resolve_input(given);
    const std::unique_ptr<TDataF> src = open_recording(in);
    if (src->Nchan == 0) throw std::runtime_error(in.string() + ": no channels to convert");
    target = plan_target(r.out, r.force);

    std::vector<std::string> names;
    for (const TPassp& ps : src->Passp) names.push_back(from_cp1251(ps.ParName));
    const NameReview review = review_names(names, utf8(src->ProdName), utf8(src->TestName), target.duva);
    for (const std::string& n : review.notes) notes << "vexal: convert: note: " << n << "\n";
    if (target.duva)
      for (const TPassp& ps : src->Passp)
        if (ps.FormatX != 0)
          notes << "vexal: convert: note: channel " << in_quotes(from_cp1251(ps.ParName))
                << " loses its X values: a DUVA file keeps a sampling step only\n";
    if (!review.errors.empty()) {
      for (size_t i = 0; i + 1 < review.errors.size(); ++i)
        err << "vexal: convert: " << review.errors[i] << "\n";
      throw std::runtime_error(review.errors.back() + "; nothing written");
    }

    make_output_directory(target.written.parent_path());
    // The library's own refusal names no reason; the system's is known before the write.
    const fs::path parent =
        target.written.parent_path().empty() ? fs::path(".") : target.written.parent_path();
    if (::access(parent.c_str(), W_OK | X_OK) != 0) throw file_error("create", target.written, errno);
    // Built under a name of its own beside the target, and given the target's name once read
    // back whole: a failed or killed run leaves nothing half-made under it.
    StagedOutput staged(target.written);
    const fs::path built = staged.path();
    {
      const fs::path name = target.duva ? built.parent_path() / target.library_name.filename() : built;
      std::unique_ptr<TDataF> dst(TDataFCreateNew(u16path(name), src->ProdName, src->TestName,
                                                  target.duva ? ftUsm : ftTolm, 0, 0, 0.0f));
      copy_channels(*src, *dst, target.duva);
    }
    // The count reported is the one the written file holds.
    const fs::path readable = target.duva ? built : built / target.readable.filename();
    std::unique_ptr<TDataF> back = open_recording(readable);
    if (back->Nchan != src->Nchan)
      throw std::runtime_error(target.readable.string() + " holds " + std::to_string(back->Nchan) + " of " +
                               std::to_string(src->Nchan) + " channels");
    for (size_t i = 0; i < review.stored.size(); ++i)
      if (from_cp1251(back->Passp[i].ParName) != review.stored[i])
        throw std::runtime_error(target.readable.string() + ": channel " + std::to_string(i + 1) +
                                 " read back as \"" + from_cp1251(back->Passp[i].ParName) + "\"");
    for (const std::string& n : lost_fields(*src, *back, target.duva))
      notes << "vexal: convert: note: " << n << "\n";
    const int32_t copied = back->Nchan;
    back.reset();
    staged.commit(r.force);
    log << "converted " << copied << " channel(s): " << in.string() << " -> " << target.readable.string()
        << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: convert: " << single_line(e.what()) << "\n";
    return 1;
  }
}

}  // namespace vexal::cmd
