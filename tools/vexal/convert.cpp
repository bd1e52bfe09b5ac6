#include "convert.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include "convert_target.h"
#include "recording.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

void copy_channels(TDataF& src, TDataF& dst, bool duva) {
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
}

}  // namespace

int run_convert(const std::string& given, const std::string& out, std::ostream& log, std::ostream& err) {
  bool started = false;
  ConvertTarget target;
  try {
    const fs::path in = resolve_input(given);
    const std::unique_ptr<TDataF> src = open_recording(in);
    if (src->Nchan == 0) throw std::runtime_error(in.string() + ": no channels to convert");
    target = plan_target(out);

    std::vector<std::string> names;
    for (const TPassp& ps : src->Passp) names.push_back(from_cp1251(ps.ParName));
    const NameReview review = review_names(names, utf8(src->ProdName), utf8(src->TestName), target.duva);
    for (const std::string& n : review.notes) err << "vexal: convert: note: " << n << "\n";
    if (target.duva)
      for (const TPassp& ps : src->Passp)
        if (ps.FormatX != 0)
          err << "vexal: convert: note: channel " << in_quotes(from_cp1251(ps.ParName))
              << " loses its X values: a DUVA file keeps a sampling step only\n";
    if (!review.errors.empty()) {
      for (size_t i = 0; i + 1 < review.errors.size(); ++i)
        err << "vexal: convert: " << review.errors[i] << "\n";
      throw std::runtime_error(review.errors.back() + "; nothing written");
    }

    started = true;
    {
      std::unique_ptr<TDataF> dst(TDataFCreateNew(u16path(target.library_name), src->ProdName, src->TestName,
                                                  target.duva ? ftUsm : ftTolm, 0, 0, 0.0f));
      copy_channels(*src, *dst, target.duva);
    }
    // The count reported is the one the written file holds.
    std::unique_ptr<TDataF> back = open_recording(target.readable);
    if (back->Nchan != src->Nchan)
      throw std::runtime_error(target.readable.string() + " holds " + std::to_string(back->Nchan) + " of " +
                               std::to_string(src->Nchan) + " channels");
    for (size_t i = 0; i < review.stored.size(); ++i)
      if (from_cp1251(back->Passp[i].ParName) != review.stored[i])
        throw std::runtime_error(target.readable.string() + ": channel " + std::to_string(i + 1) +
                                 " read back as \"" + from_cp1251(back->Passp[i].ParName) + "\"");
    log << "converted " << back->Nchan << " channel(s): " << in.string() << " -> " << target.readable.string()
        << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: convert: " << single_line(e.what()) << "\n";
    if (started) {
      // The target did not exist before: whatever is there now is this run's half-written file.
      std::error_code ec;
      fs::remove_all(target.written, ec);
    }
    return 1;
  }
}

}  // namespace vexal::cmd
