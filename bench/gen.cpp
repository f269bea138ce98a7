// gen: writes a working folder of the size the benchmarks measure.
//
//   gen N DIR [--inserted PERCENT] [--seed S] [--text FILE]
//
// DIR/QA.QAF holds N cards over 100 classes (N >= 100), each class opened by its start
// record, with Japanese Shift-JIS texts of every kind the program meets: kanji, kana,
// half-width katakana, full-width and half-width letters, digits, bodies with CR LF.
// The file looks grown rather than freshly imported: PERCENT of the cards (10 unless
// given) were added later, so they sit physically behind the others, in the order they
// were typed, while the chain links them into their classes. The end marker stays the
// physically last record. DIR/QA.CTL names the 100 classes; DIR/QA.CSV holds the same
// cards in the layout that Export writes.
//
// With --text, the subjects and bodies are those of FILE instead, one Shift-JIS line a
// card, subject and body apart by a tab, taken in turn and from the start again when
// the lines run out: real text rather than made-up.
//
// A few rare words occur in a handful of cards only, so that a search for them walks
// the whole chain and lists little: "もぐら探検" (5 cards), "zebra" (5 cards, 2 of them
// upper-case), and the full-width "ｚｅｂｒａ" / "ＺＥＢＲＡ" (3 cards) which only the
// folding search finds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/quiz_record.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

constexpr int kClasses = 100;

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// Buffered writer on a file descriptor; a failure ends the program.
class Out {
 public:
  explicit Out(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) fail();
    buf_.reserve(kBuf);
  }
  ~Out() { close(); }
  // Whole stretches of kBuf go out at once, each where the one before ended, so that the
  // file's pages can be kept in huge pages as the program's own writes are.
  void put(const void* p, std::size_t n) {
    const auto* bytes = static_cast<const char*>(p);
    while (n > 0) {
      const std::size_t take = std::min(n, kBuf - buf_.size());
      buf_.append(bytes, take);
      bytes += take;
      n -= take;
      if (buf_.size() == kBuf) flush();
    }
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  void close() {
    if (fd_ < 0) return;
    flush();
    if (::close(fd_) != 0) fail();
    fd_ = -1;
  }

 private:
  static constexpr std::size_t kBuf = std::size_t{2} << 20;
  void flush() {
    std::size_t done = 0;
    while (done < buf_.size()) {
      const ssize_t w = ::write(fd_, buf_.data() + done, buf_.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        fail();
      }
      done += static_cast<std::size_t>(w);
    }
    buf_.clear();
  }
  [[noreturn]] void fail() {
    std::fprintf(stderr, "gen: %s: %s\n", path_.c_str(), std::strerror(errno));
    std::exit(2);
  }
  std::string path_;
  int fd_ = -1;
  std::string buf_;
};

// The vocabulary, in Shift-JIS. No piece holds a rare word, and no two pieces joined
// make one: nothing ends in "もぐら" or "ze", nothing begins with "探検".
struct Words {
  std::vector<std::string> subject, body, note, class_names;
  std::string start_sj, crlf = "\r\n";
  std::string mogura, zebra, zebra_upper, zebra_wide, zebra_wide_upper;

  Words() {
    for (const char* w : {
             "日本で一番高い山は？", "富士山の標高", "東京都の人口は約1400万人", "明治維新(1868年)",
             "織田信長と本能寺の変", "鎌倉幕府の成立", "光合成とは何か", "化学式 H2O の読み方",
             "英単語: apple", "英単語: library", "ｶﾀｶﾅの練習", "ﾃｽﾄ問題 第3回", "ＡＢＣ順に並べよ",
             "Tokyo", "ＴＯＫＹＯ", "Ｋｙｏｔｏ", "第12章 まとめ", "１２３４５", "平方根√2≒1.414",
             "もぐらの生態", "データベースの正規化", "ファイルとフォルダ", "ｺﾝﾋﾟｭｰﾀの基本",
             "円周率は3.14159", "元素記号 Fe は鉄", "イギリスの首都", "ﾛﾝﾄﾞﾝ", "漢字の読み「薔薇」",
             "①から⑩まで", "㈱と㈲の違い", "髙島屋", "Ⅲ章の問い", "ひらがなで答えよ", "ガイドブック",
             "パスワード", "ヴァイオリン", "ｳﾞｧｲｵﾘﾝ", "数学 問7", "C++ の参照", "SQL: SELECT 文",
             "地球の公転周期", "太陽系の惑星", "水の沸点は100℃", "徳川家康", "源氏物語の作者",
             "ＪＩＳ規格", "Shift_JIS", "半角ｶﾅ混じり", "全角　スペース", "世界遺産",
         }) {
      subject.push_back(text::sj(w));
    }
    for (const char* w : {
             "答え: 3776m", "紫式部。平安時代の中頃に書かれた。", "1603年に江戸幕府を開いた。",
             "二酸化炭素と水から糖を作る。", "ﾛﾝﾄﾞﾝ(London)", "ＡＮＳＷＥＲ：Ｂ", "答えはＣです。",
             "参考: 教科書p.45", "覚え方→語呂合わせ", "いい国作ろう", "ﾋﾝﾄ: 最初の文字はｱ", "Sample answer 42",
             "ＯＫ", "×ではなく○", "平成から令和へ", "100℃で沸騰する", "太陽・水星・金星", "ｶﾞｲﾄﾞを参照",
             "ひらがな カタカナ 漢字", "注意: 単位はkg", "ファイルを閉じる", "ﾃﾞｰﾀを保存する", "全角ＡＢＣ半角abc",
             "電話 03-1234-5678", "第２版で改訂", "要確認", "チェック済み", "明日また見る",
         }) {
      body.push_back(text::sj(w));
    }
    for (const char* w : {"重要", "要復習", "ﾒﾓ", "★", "済", "ＡＢ", "2024/05", "p.12", "p.108", "再確認", "ｷｰ"}) {
      note.push_back(text::sj(w));
    }
    for (const char* w : {"歴史", "地理", "理科", "数学", "英単語", "国語", "化学", "物理", "生物", "ﾒﾓ",
                          "ｺﾝﾋﾟｭｰﾀ", "音楽", "美術", "ＩＴ用語", "料理", "旅行", "ことわざ", "漢字", "Misc", "読書"}) {
      class_names.push_back(text::sj(w));
    }
    start_sj = text::sj("ｽﾀｰﾄ");
    mogura = text::sj("もぐら探検");
    zebra = "zebra";
    zebra_upper = "ZEBRA";
    zebra_wide = text::sj("ｚｅｂｒａ");
    zebra_wide_upper = text::sj("ＺＥＢＲＡ");
  }
};

// Joins pieces up to `limit` bytes (never cutting one), with `sep` between them.
std::string compose(Rng& r, const std::vector<std::string>& pieces, std::size_t limit, int count,
                    const std::string& sep) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    const std::string& p = pieces[r.below(pieces.size())];
    const std::size_t between = s.empty() ? 0 : sep.size();
    if (s.size() + between + p.size() > limit) break;
    if (between) s += sep;
    s += p;
  }
  return s;
}

// A rare word and the chain position of the card that holds it (in its subject for
// even k, in its body for odd k).
struct Planted {
  std::size_t at;
  const std::string* word;
};

struct Card {
  std::int16_t code;
  bool start;
};

class Generator {
 public:
  using Text = std::vector<std::pair<std::string, std::string>>;
  Generator(std::size_t n, int inserted_percent, std::uint64_t seed, const Text* text)
      : n_(n), seed_(seed), text_(text) {
    // Chain order: class 1's cards, then class 2's, ... each class starting with its
    // start record.
    order_.reserve(n);
    for (int c = 1; c <= kClasses; ++c) {
      const std::size_t count = n / kClasses + (static_cast<std::size_t>(c) <= n % kClasses ? 1 : 0);
      for (std::size_t k = 0; k < count; ++k) {
        order_.push_back(Card{store::CardCode::of(c, 1).raw(), k == 0});
      }
    }
    // Physical places. The cards typed later are chosen among the non-start cards;
    // they take the numbers behind the others, in a shuffled order.
    Rng r{seed ^ 0x51ED};
    std::vector<char> later(n, 0);
    std::size_t later_count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!order_[i].start && r.below(100) < static_cast<std::size_t>(inserted_percent)) {
        later[i] = 1;
        ++later_count;
      }
    }
    place_.assign(n, 0);
    std::vector<std::int32_t> tail;
    tail.reserve(later_count);
    std::int32_t next_place = 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (!later[i]) place_[i] = next_place++;
    }
    for (std::size_t k = 0; k < later_count; ++k) tail.push_back(next_place + static_cast<std::int32_t>(k));
    for (std::size_t k = tail.size(); k > 1; --k) std::swap(tail[k - 1], tail[r.below(k)]);
    std::size_t t = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (later[i]) place_[i] = tail[t++];
    }
    at_place_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) at_place_[static_cast<std::size_t>(place_[i])] = static_cast<std::int32_t>(i);
    // Rare words, at fixed fractions of the chain, never on a start record.
    const std::string* words[] = {&w_.mogura,     &w_.zebra,      &w_.mogura,     &w_.zebra_upper, &w_.mogura,
                                  &w_.zebra,      &w_.zebra_wide, &w_.mogura,     &w_.zebra,
                                  &w_.zebra_wide_upper,           &w_.mogura,     &w_.zebra_upper, &w_.zebra_wide};
    const std::size_t count = sizeof words / sizeof words[0];
    for (std::size_t k = 0; k < count; ++k) {
      std::size_t i = (n * (2 * k + 1)) / (2 * count);
      while (i < n && order_[i].start) ++i;
      if (i < n) planted_.push_back(Planted{i, words[k]});
    }
  }

  // The card at chain position i, as stored.
  store::QuizRecord card(std::size_t i) {
    store::QuizRecord rec;
    rec.blank_texts();
    rec.kind = store::kCard;
    rec.next = i + 1 < n_ ? place_[i + 1] : static_cast<std::int32_t>(n_ + 1);  // the end marker
    rec.spare_link = rec.next;
    Rng r{seed_ * 1000003 + i};
    const int cls = store::CardCode(order_[i].code).tens();
    if (order_[i].start) {
      rec.code = order_[i].code;
      if (cls <= 10) {
        rec.subject.assign(w_.start_sj);  // as a new file has them; the blank's spaces stay behind
      } else {
        rec.subject.assign("start" + text::spaces(123));  // as a class added later has it
      }
      return rec;
    }
    rec.set_code(store::CardCode::of(cls, 1 + static_cast<int>(r.below(3))));
    if (r.below(3) != 0) rec.note.assign(w_.note[r.below(w_.note.size())]);
    rec.title_key.assign(std::string(1, static_cast<char>('a' + r.below(26))) + std::to_string(1 + r.below(99)));
    std::string subject = compose(r, w_.subject, 127, 1 + static_cast<int>(r.below(4)), " ");
    // Most bodies are text, some lines joined by CR LF; a few are empty and a few keep
    // the blank value of 175 spaces.
    const std::size_t body_form = r.below(20);
    std::string body;
    if (body_form >= 2) {
      const int pieces = 1 + static_cast<int>(r.below(5));
      body = compose(r, w_.body, 175, pieces, r.below(3) == 0 ? w_.crlf : " ");
    }
    bool body_blank = body_form == 1;
    if (text_ && !text_->empty()) {
      const auto& [s, b] = (*text_)[i % text_->size()];
      subject = std::string(text::cut_bytes(s, 127));
      body = std::string(text::cut_bytes(b, 175));
      body_blank = false;
    }
    for (std::size_t k = 0; k < planted_.size(); ++k) {
      if (planted_[k].at != i) continue;
      const bool in_body = k % 2 == 1;
      std::string& into = in_body ? body : subject;
      const std::string& word = *planted_[k].word;
      if (in_body) body_blank = false;
      into = word + " " + compose(r, w_.subject, (in_body ? 175 : 127) - word.size() - 1, 1, " ");
    }
    rec.subject.assign(subject);
    if (!body_blank) rec.body.assign(body);
    return rec;
  }

  std::int32_t place(std::size_t i) const { return place_[i]; }
  std::int32_t chain_at(std::int32_t place) const { return at_place_[static_cast<std::size_t>(place)]; }
  const Words& words() const { return w_; }

 private:
  std::size_t n_;
  std::uint64_t seed_;
  const Text* text_;
  Words w_;
  std::vector<Card> order_;
  std::vector<std::int32_t> place_;     // chain position -> record number
  std::vector<std::int32_t> at_place_;  // record number -> chain position
  std::vector<Planted> planted_;
};

void write_data_file(Generator& g, std::size_t n, const std::string& path) {
  Out out(path);
  store::QuizRecord::Bytes b;
  store::QuizRecord header;
  header.blank_texts();
  header.kind = store::kHeader;
  header.spare_link = 1;
  header.next = g.place(0);
  header.encode(b.data());
  out.put(b.data(), b.size());
  for (std::size_t p = 1; p <= n; ++p) {
    g.card(static_cast<std::size_t>(g.chain_at(static_cast<std::int32_t>(p)))).encode(b.data());
    out.put(b.data(), b.size());
  }
  store::QuizRecord end;
  end.blank_texts();
  end.kind = store::kEndMarker;
  end.spare_link = end.next = static_cast<std::int32_t>(n + 2);
  end.encode(b.data());
  out.put(b.data(), b.size());
  out.close();
}

// One line of the export layout: at most 255 bytes, then CR LF.
void write_csv(Generator& g, std::size_t n, const std::string& path) {
  Out out(path);
  std::string line;
  for (std::size_t i = 0; i < n; ++i) {
    const store::QuizRecord rec = g.card(i);
    const int cls = rec.record_class();
    line.clear();
    line += "2,";
    line += text::right_aligned(cls, 2);
    line += ',';
    line += static_cast<char>('0' + rec.attribute());
    line += ',';
    if (rec.next == 1) {
      line += text::spaces(10);
    } else {
      line += rec.note.view();
    }
    line += ',';
    line += rec.title_key.view();
    line += ',';
    line += rec.subject.view();
    line += ',';
    std::string body(rec.body.view());
    for (std::size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "  ");
    line += body.empty() ? text::spaces(6) : body;
    if (line.size() > 255) line.resize(255);
    line += "\r\n";
    out.put(line);
  }
  out.close();
}

void write_class_list(const Generator& g, const std::string& path) {
  Out out(path);
  const auto& names = g.words().class_names;
  for (int c = 1; c <= kClasses; ++c) {
    std::string line = std::to_string(c) + "." + names[static_cast<std::size_t>(c - 1) % names.size()];
    if (c > static_cast<int>(names.size())) line += std::to_string((c - 1) / static_cast<int>(names.size()) + 1);
    out.put(std::string(text::cut_bytes(line, 20)) + "\r\n");
  }
  out.close();
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: gen N DIR [--inserted PERCENT] [--seed S] [--text FILE]   (N >= %d)\n", kClasses);
  std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pos;
  int inserted = 10;
  std::uint64_t seed = 1;
  std::string text_file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--text" && i + 1 < argc) {
      text_file = argv[++i];
    } else if ((a == "--inserted" || a == "--seed") && i + 1 < argc) {
      const long long v = std::atoll(argv[++i]);
      if (a == "--inserted") {
        if (v < 0 || v > 100) usage();
        inserted = static_cast<int>(v);
      } else {
        seed = static_cast<std::uint64_t>(v);
      }
    } else if (!a.empty() && a[0] == '-') {
      usage();
    } else {
      pos.push_back(a);
    }
  }
  if (pos.size() != 2) usage();
  const long long n = std::atoll(pos[0].c_str());
  if (n < kClasses || n > 100'000'000) usage();
  const std::string dir = pos[1];
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "gen: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  Generator::Text text;
  if (!text_file.empty()) {
    std::FILE* f = std::fopen(text_file.c_str(), "rb");
    if (!f) {
      std::fprintf(stderr, "gen: %s: %s\n", text_file.c_str(), std::strerror(errno));
      return 2;
    }
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos) text.emplace_back(line.substr(0, tab), line.substr(tab + 1));
      line.clear();
    }
    std::fclose(f);
  }
  Generator g(static_cast<std::size_t>(n), inserted, seed, text_file.empty() ? nullptr : &text);
  write_data_file(g, static_cast<std::size_t>(n), dir + "/QA.QAF");
  write_class_list(g, dir + "/QA.CTL");
  write_csv(g, static_cast<std::size_t>(n), dir + "/QA.CSV");
  return 0;
}
