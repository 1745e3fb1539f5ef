/*
 * Keeps typed settings in memory and saves them as one checksummed file, replaced whole by
 * renaming a finished temporary over it. Load sorts failures into missing, unreadable and damaged;
 * Save then refuses to replace an unreadable file and moves a damaged one aside first. With the
 * background writer, Save only hands over encoded bytes, and the outcome is collected later on the
 * store's thread, by Save, Poll, Flush, Load or the destructor. Values, flags and log stay on that
 * thread; the writer's mutex guards what the two share.
 */
#include "engine/store/FileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace mm {

namespace {

static_assert(sizeof(float) == 4 && sizeof(int) == 4, "the file stores 32-bit values");

// The CR LF pair makes a file whose line endings were converted fail at this first check.
constexpr char kMagic[8] = {'\x89', 'M', 'M', 'S', 'E', 'T', '\r', '\n'};
constexpr char kEnd[4] = {'\0', 'E', 'N', 'D'};
constexpr std::uint32_t kVersion = 1;
// Far beyond any real settings file; a bigger file is not ours.
constexpr off_t kMaxFileSize = 64 << 20;

// Table for the reflected CRC-32 that zlib also uses, worked out at compile time: each entry is
// the effect of shifting one byte through the polynomial.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t ReadU32(const char* p) {
  std::uint32_t v = 0;
  // The unsigned cast matters: a byte of 0x80 or more would otherwise be sign-extended and set all
  // the higher bits.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// Bounds-checked reading of the entry area.
struct Reader {
  std::string_view s;
  size_t pos = 0;
  bool U8(std::uint8_t& v) {
    // `pos` never passes the end, so the subtraction cannot wrap, whereas adding a length read
    // from the file to `pos` might on a narrow size_t.
    if (s.size() - pos < 1) return false;
    v = static_cast<std::uint8_t>(s[pos++]);
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (s.size() - pos < 4) return false;
    v = ReadU32(s.data() + pos);
    pos += 4;
    return true;
  }
  bool Bytes(std::string& v) {
    std::uint32_t n = 0;
    // The length is held against the bytes left before anything is allocated, so a damaged length
    // cannot ask for gigabytes.
    if (!U32(n) || s.size() - pos < n) return false;
    v.assign(s.data() + pos, n);
    pos += n;
    return true;
  }
};

// strerror_r: the background writer words its errors while the game runs on.
std::string ErrnoText(int e) {
  char buf[128];
  // This form of strerror_r returns the text and may leave `buf` unused, so the result is what
  // counts.
  return strerror_r(e, buf, sizeof buf);
}

// A path fit for one log line: control characters shown as '?'.
std::string Printable(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// "/a/settings" gives "/a", "/settings" gives "/" and a bare "settings" gives ".", so the result
// can always be opened as a folder.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A write may take only part of the bytes, so it goes on from `done` until all are out. `err` is
// set only on failure.
bool WriteAll(int fd, std::string_view bytes, int& err) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // No progress and no error would loop for ever, so it is reported as a full disk.
    if (n == 0) {
      err = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// lstat makes a dangling link count as present, and so does any error other than ENOENT: in doubt
// the name is treated as taken.
bool PathExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

// Always 15 characters for a four-digit year, and text order is time order; PruneDamagedCopies
// relies on both.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

// Writes the magic, version and entry count, then for each entry a type byte, the key with its
// length and the value, and at last the end mark and checksum. One int under the key "a" takes 1 +
// 4 + 1 + 4 = 10 bytes, which makes a file of 34. On false, `out` may hold a partial encoding.
bool EncodeStore(const StoreValues& values, std::string& out) {
  constexpr size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (values.size() > kMax) return false;
  out.clear();
  out.append(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    if (key.size() > kMax) return false;
    char type = std::holds_alternative<float>(value) ? 'f'
                : std::holds_alternative<int>(value) ? 'i'
                                                     : 's';
    out.push_back(type);
    PutU32(out, static_cast<std::uint32_t>(key.size()));
    out.append(key);
    if (const float* f = std::get_if<float>(&value)) {
      std::uint32_t bits;
      // The bits are copied as they are, so a float comes back exactly, with no rounding through
      // text.
      std::memcpy(&bits, f, 4);
      PutU32(out, bits);
    } else if (const int* i = std::get_if<int>(&value)) {
      PutU32(out, static_cast<std::uint32_t>(*i));
    } else {
      const std::string& s = std::get<std::string>(value);
      if (s.size() > kMax) return false;
      PutU32(out, static_cast<std::uint32_t>(s.size()));
      out.append(s);
    }
  }
  out.append(kEnd, sizeof kEnd);
  // The checksum is computed before PutU32 appends to `out`, so it covers everything through the
  // end mark but not itself.
  PutU32(out, Crc32(out));
  return true;
}

// On failure `out` may hold the entries read so far, so callers should use it only after true.
// `why` is worded to follow "is" in the log line.
bool DecodeStore(std::string_view bytes, StoreValues& out, std::string& why) {
  out.clear();
  constexpr size_t kHeader = sizeof kMagic + 8, kFooter = sizeof kEnd + 4;
  if (bytes.empty()) {
    why = "empty";
    return false;
  }
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a settings file";
    return false;
  }
  // Header and footer take 16 + 8 = 24 bytes, the size of a store without entries; anything
  // shorter has been cut off.
  if (bytes.size() < kHeader + kFooter) {
    why = "damaged (truncated)";
    return false;
  }
  // Checked before the checksum, so a file in another format version is reported as that and not
  // as damaged.
  std::uint32_t version = ReadU32(bytes.data() + sizeof kMagic);
  if (version != kVersion) {
    why = "of an unsupported version (" + std::to_string(version) + ")";
    return false;
  }
  size_t body = bytes.size() - 4;
  if (std::memcmp(bytes.data() + body - sizeof kEnd, kEnd, sizeof kEnd) != 0 ||
      ReadU32(bytes.data() + body) != Crc32(bytes.substr(0, body))) {
    why = "damaged (truncated or corrupted: checksum mismatch)";
    return false;
  }
  std::uint32_t count = ReadU32(bytes.data() + sizeof kMagic + 4);
  Reader r{bytes.substr(kHeader, bytes.size() - kHeader - kFooter)};
  // A count that is too high runs out of bytes and ends as a malformed entry; one that is too low
  // leaves bytes over, which the check after the loop catches.
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint8_t type = 0;
    std::string key;
    if (!r.U8(type) || !r.Bytes(key)) {
      why = "damaged (malformed entry)";
      return false;
    }
    StoreValue value;
    std::uint32_t raw = 0;
    // When the four bytes are not there the condition fails and control falls through to the
    // malformed branch at the end.
    if (type == 'f' && r.U32(raw)) {
      float f;
      std::memcpy(&f, &raw, 4);
      value = f;
    } else if (type == 'i' && r.U32(raw)) {
      value = static_cast<int>(raw);
    } else if (type == 's') {
      std::string s;
      if (!r.Bytes(s)) {
        why = "damaged (malformed entry)";
        return false;
      }
      value = std::move(s);
    } else {
      why = "damaged (malformed entry)";
      return false;
    }
    // Encoding writes each key once, so a repeated one means damage rather than a newer value.
    if (!out.emplace(std::move(key), std::move(value)).second) {
      why = "damaged (a key appears twice)";
      return false;
    }
  }
  if (r.pos != r.s.size()) {
    why = "damaged (unexpected bytes after the entries)";
    return false;
  }
  return true;
}

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names in the folder of `path` that start with its file name and `suffix`, regular files
// only, with their modification times.
struct Sibling {
  std::string name;
  std::time_t mtime;
};
// A folder that cannot be opened gives an empty list, which callers take as nothing to tidy or
// avoid.
std::vector<Sibling> SiblingFiles(const std::string& path, const std::string& suffix) {
  std::vector<Sibling> out;
  const std::string dir = DirectoryOf(path), prefix = BaseName(path) + suffix;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st;
    // lstat does not follow links, so a link by a matching name is left out and its target is
    // never considered.
    if (::lstat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, st.st_mtime});
  }
  ::closedir(d);
  return out;
}

}  // namespace

// The background writer: one thread that writes the newest bytes handed to it. Everything
// it shares with the store's thread is behind `m`; the file itself is only touched by it
// while it runs, and the store waits for it (Flush) before doing anything else to the file.
struct FileStore::Writer {
  explicit Writer(std::string p) : path(std::move(p)), thread([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard<std::mutex> lk(m);
      stop = true;
    }
    wake.notify_one();
    thread.join();  // after the last pending bytes are written
  }

  // Replaces what is waiting instead of queueing it: three saves during one slow write lead to a
  // single further write, with the third one's bytes. `completed` therefore counts writes, not
  // saves.
  void Hand(std::string bytes) {
    {
      std::lock_guard<std::mutex> lk(m);
      pending = std::move(bytes);  // older bytes not yet taken are dropped: these are newer
      hasPending = true;
    }
    wake.notify_one();
  }

  void Run() {
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
      // The condition is checked before sleeping, so bytes or a stop that arrived before this wait
      // are not overlooked.
      wake.wait(lk, [this] { return hasPending || stop; });
      // Nothing pending here means stop was asked for. Bytes still waiting at that moment are
      // written first, and the next round ends the thread.
      if (!hasPending) return;
      std::string bytes = std::move(pending);
      hasPending = false;
      busy = true;
      // Unlocked during the write so that Hand does not wait for the disk. `busy` stays true
      // meanwhile, which tells a waiting ReportWrites that the bytes taken are not finished yet.
      lk.unlock();
      std::string error, warning;
      bool ok = WriteStoreFile(path, bytes, error, warning);
      lk.lock();
      busy = false;
      ++completed;
      unreported = true;
      lastOk = ok;
      // Not cleared by a later success, so a failure between two reports still reaches the log.
      if (!ok) failure = error;
      syncWarning = warning;
      idle.notify_all();
    }
  }

  const std::string path;
  std::mutex m;
  std::condition_variable wake, idle;
  std::string pending;
  bool hasPending = false, busy = false, stop = false;
  long long completed = 0;
  bool unreported = false, lastOk = true;
  std::string failure;  // the last failed write's reason since the last report
  std::string syncWarning;
  std::thread thread;  // last, so that it starts once everything above is ready
};

// Writes a temporary, syncs it and renames it over `path`, so a reader finds either the old file
// or the new one, never a half-written one. The temporary lies in the same folder because rename
// cannot cross file systems. On failure it is removed and the old file stays.
bool WriteStoreFile(const std::string& path, std::string_view bytes, std::string& error,
                    std::string& syncWarning) {
  syncWarning.clear();
  std::string tmp = path + ".tmp-XXXXXX";
  // Replaces the six X's in place, so `tmp` then holds the real name, and its length stays the one
  // RemoveStaleTemporaries looks for.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a temporary file: " + ErrnoText(errno);
    return false;
  }
  int err = 0;
  bool ok = WriteAll(fd, bytes, err);
  // Must come before the rename: otherwise a power cut could leave the final name on contents that
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  // Closed in every case, but its error counts only when nothing failed before, so the first
  // reason is the one reported.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    error = ErrnoText(err);
    return false;
  }
  // Makes the rename itself durable. Some file systems cannot sync a directory (EINVAL);
  // the new file is in place either way.
  int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // Only a warning, since the rename has already put the new file in place.
    if (::fsync(dir) != 0 && errno != EINVAL) syncWarning = ErrnoText(errno);
    ::close(dir);
  }
  return true;
}

FileStore::FileStore(std::string path, Log& log) : path_(std::move(path)), log_(&log) {}

// Waits for the last write and reports it while the writer still exists, then joins the thread.
// Changes that were not passed to Save are not written here.
FileStore::~FileStore() {
  if (writer_) {
    ReportWrites(true);
    writer_.reset();
  }
}

void FileStore::UseBackgroundWriter() {
  if (!writer_) writer_ = std::make_unique<Writer>(path_);
}

// Counts the background writer's finished writes, failed ones included; without that writer it
// stays 0 even after direct saves.
long long FileStore::completedWrites() const {
  if (!writer_) return 0;
  std::lock_guard<std::mutex> lk(writer_->m);
  return writer_->completed;
}

// Waits for bytes already handed over but saves nothing itself: values changed since the last Save
// stay dirty. The result tells how the latest reported write went.
bool FileStore::Flush() {
  if (writer_) ReportWrites(true);
  return !lastWriteFailed_;
}

void FileStore::Poll() {
  if (writer_) ReportWrites(false);
}

// Collects the writer's results on the store's thread, waiting until it is idle if `wait` is set.
// Several writes may have finished since the last call; what remains of them is the last result
// and the last failure's reason.
void FileStore::ReportWrites(bool wait) {
  bool unreported, lastOk;
  std::string failure, warning;
  {
    std::unique_lock<std::mutex> lk(writer_->m);
    // Both flags are needed: bytes may be waiting to be taken, or already taken and still being
    // written.
    if (wait) writer_->idle.wait(lk, [this] { return !writer_->hasPending && !writer_->busy; });
    unreported = writer_->unreported;
    lastOk = writer_->lastOk;
    // Taken out and cleared under the lock, so each result is reported once.
    failure = std::move(writer_->failure);
    warning = writer_->syncWarning;
    writer_->unreported = false;
    writer_->failure.clear();
  }
  if (!unreported) return;
  // Logged here, on the store's thread: the log is not shared with the writer.
  if (!failure.empty()) FailSave(failure);
  // After a failure followed by a success the failure is logged above, and this then clears the
  // remembered error, so the same reason would be logged again next time.
  if (lastOk) {
    SaveSucceeded(warning);
  } else {
    lastWriteFailed_ = true;
    dirty_ = true;  // what is in memory is not on disk
  }
}

void FileStore::RemoveStaleTemporaries() {
  const std::time_t now = std::time(nullptr);
  const std::string dir = DirectoryOf(path_);
  // The exact length sets our temporaries apart from other files with the same start. For
  // "settings" it is 8 + 11 = 19, so a "settings.tmp-backup2" with 20 characters is left alone.
  const size_t nameLength = BaseName(path_).size() + std::string_view(".tmp-XXXXXX").size();
  for (const Sibling& f : SiblingFiles(path_, ".tmp-")) {
    // Only what a save of ours names so, and old enough that no save can still be writing it.
    if (f.name.size() != nameLength || now - f.mtime < kStaleTemporarySeconds) continue;
    ::unlink((dir + "/" + f.name).c_str());
  }
}

void FileStore::PruneDamagedCopies() {
  // Kept copies are named <file>.damaged-YYYYmmdd-HHMMSS[-N]: newest last by stamp, then N.
  struct Copy {
    std::string name, stamp;
    long n;
  };
  std::vector<Copy> copies;
  const std::string prefix = BaseName(path_) + ".damaged-";
  for (const Sibling& f : SiblingFiles(path_, ".damaged-")) {
    std::string rest = f.name.substr(prefix.size());
    // The stamp takes 8 + 1 + 6 = 15 characters. Names that do not fit the pattern are skipped
    // here and so are never deleted.
    if (rest.size() < 15) continue;
    long n = 0;
    if (rest.size() > 15) {
      if (rest[15] != '-') continue;
      char* end = nullptr;
      n = std::strtol(rest.c_str() + 16, &end, 10);
      if (!end || *end) continue;
    }
    copies.push_back({f.name, rest.substr(0, 15), n});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    // N is compared as a number, so "-10" comes after "-9", which text order would turn round.
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
  });
  const std::string dir = DirectoryOf(path_), kept = BaseName(keptAside_);
  // The limit is added to `i` rather than taken from the size, which would wrap with few copies.
  // With a limit of 3 and five copies, the two oldest go. The copy just kept is spared even if a
  // clock set back gave it an older stamp.
  for (size_t i = 0; i + kKeptDamaged < copies.size(); ++i)
    if (copies[i].name != kept) ::unlink((dir + "/" + copies[i].name).c_str());
}

// Starts from empty values and reset flags, so a repeated Load forgets unsaved changes. Only
// Loaded brings values in; the other results leave the store empty and differ in what a later Save
// may do to the file.
FileStore::LoadResult FileStore::Load() {
  if (writer_) ReportWrites(true);  // nothing may still be writing the file
  values_.clear();
  dirty_ = false;
  damagedInPlace_ = false;
  unreadable_.clear();
  unreadableReported_ = false;
  keptAside_.clear();
  RemoveStaleTemporaries();

  std::string why, unreadable;
  // Non-blocking so that a FIFO in the file's place cannot hang start-up.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // The ordinary first start: nothing is logged and saving is allowed.
    if (errno == ENOENT || errno == ENOTDIR) return lastLoad_ = LoadResult::Missing;
    unreadable = ErrnoText(errno);
  } else {
    struct stat st;
    std::string bytes;
    // Asked of the open descriptor, so the type and size belong to the very file being read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
      unreadable = ErrnoText(errno);
    } else if (!S_ISREG(st.st_mode)) {
      why = "not a regular file";
    } else if (st.st_size > kMaxFileSize) {
      why = "too large to be a settings file";
    } else {
      char buf[16384];
      for (;;) {
        // When set, `read_` takes the place of the system call and has to follow its rules: a
        // negative result with errno set, or 0 at the end.
        ssize_t n = read_ ? read_(fd, buf, sizeof buf) : ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          unreadable = ErrnoText(errno);
          break;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        // Checked again while reading, because the file may grow after its size was taken.
        if (bytes.size() > static_cast<size_t>(kMaxFileSize)) {
          why = "too large to be a settings file";
          break;
        }
      }
    }
    ::close(fd);
    if (why.empty() && unreadable.empty()) {
      // Decoded into a local, so entries read before a fault was found do not end up in `values_`.
      StoreValues parsed;
      if (DecodeStore(bytes, parsed, why)) {
        values_ = std::move(parsed);
        return lastLoad_ = LoadResult::Loaded;
      }
    }
  }

  if (!unreadable.empty()) {
    // Not damaged: the file may be fine and only this read failed. Progress must not be
    // lost to it, so it stays as it is and nothing is saved over it.
    unreadable_ = unreadable;
    log_->Error("Settings file \"" + Printable(path_) + "\" could not be read (" + unreadable +
                "); playing with default settings, and nothing is saved over the file until "
                "the game is started again");
    return lastLoad_ = LoadResult::Unreadable;
  }

  std::string moveError;
  std::string line =
      "Settings file \"" + Printable(path_) + "\" is " + why + "; starting with empty settings";
  if (MoveDamagedAside(moveError)) {
    line += ", the file is kept as \"" + Printable(keptAside_) + "\"";
    PruneDamagedCopies();
  } else {
    // Makes Save try the move again before it writes anything.
    damagedInPlace_ = true;
    line += "; it could not be moved aside (" + moveError + "), so it will not be saved over";
  }
  log_->Error(line);
  return lastLoad_ = LoadResult::Damaged;
}

// Renames the damaged file to a stamped name that is not in use and remembers it in `keptAside_`.
// On failure the file stays where it is.
bool FileStore::MoveDamagedAside(std::string& error) {
  // The first copy of a second takes the plain stamp, later ones "-N" above every N there,
  // so names keep the order in which files were kept even after old ones are removed.
  const std::string stamp = UtcStamp();
  const std::string base = path_ + ".damaged-" + stamp;
  long next = 0;
  bool any = false;
  const std::string plain = BaseName(base);
  for (const Sibling& f : SiblingFiles(path_, ".damaged-" + stamp)) {
    if (f.name == plain) {
      any = true;
      continue;
    }
    if (f.name.size() <= plain.size() + 1 || f.name[plain.size()] != '-') continue;
    char* end = nullptr;
    long n = std::strtol(f.name.c_str() + plain.size() + 1, &end, 10);
    if (end && !*end && n > 0) {
      any = true;
      next = std::max(next, n);
    }
  }
  // With the plain name and "-2" present the new copy becomes "-3", even if "-1" has been pruned;
  // with only the plain name there it becomes "-1".
  std::string target = any ? base + "-" + std::to_string(next + 1) : base;
  // Something else by that name (a folder kept aside, a file of the player's): find a gap.
  for (long n = next + 1; PathExists(target); ++n) {
    if (n > next + 1000) {
      error = "too many kept files";
      return false;
    }
    target = base + "-" + std::to_string(n);
  }
  // rename would replace a file of that name without a word, which is why a free name was looked
  // for first.
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    error = ErrnoText(errno);
    return false;
  }
  keptAside_ = target;
  return true;
}

bool FileStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

// A value stored under another type counts as absent: an int 3 read as a float gives `def`, not
// 3.0. The other getters do the same.
float FileStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* f = std::get_if<float>(&it->second);
  return f ? *f : def;
}

int FileStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* i = std::get_if<int>(&it->second);
  return i ? *i : def;
}

std::string FileStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* s = std::get_if<std::string>(&it->second);
  return s ? *s : std::string(def);
}

// Replaces the value together with its type, so SetInt over a stored text leaves an int. The store
// becomes dirty even when the new value equals the old.
void FileStore::Put(std::string_view key, StoreValue v) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(v));
  else
    it->second = std::move(v);
  dirty_ = true;
}

void FileStore::SetFloat(std::string_view key, float value) {
  Put(key, value);
}
void FileStore::SetInt(std::string_view key, int value) {
  Put(key, value);
}
void FileStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

// Deleting a key that is not there changes nothing and does not make the store dirty.
void FileStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void FileStore::DeleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

// Returns false in every case so that callers can return its result directly. A reason equal to
// the last one is not logged again, so repeated saves to a full disk do not fill the log; a
// success resets this.
bool FileStore::FailSave(const std::string& reason) {
  if (reason != lastSaveError_) {
    log_->Error("Settings could not be saved to \"" + Printable(path_) + "\": " + reason +
                "; the previous file is unchanged");
    lastSaveError_ = reason;
  }
  return false;
}

void FileStore::SaveSucceeded(const std::string& syncWarning) {
  lastSaveError_.clear();
  lastWriteFailed_ = false;
  if (!syncWarning.empty()) {
    log_->Error("Settings were saved to \"" + Printable(path_) +
                "\" but the folder could not be synced: " + syncWarning);
  }
}

// With the background writer, true means that the bytes were handed over and the last reported
// write had not failed, not that these bytes are on disk; Flush tells that. Without it the write
// has finished on return.
bool FileStore::Save() {
  // The file there could not be read: it may hold the player's progress, so it is not
  // replaced by what this run has (the load said so once).
  if (!unreadable_.empty()) return false;
  // Has to come before `dirty_` is cleared below, since reporting an earlier failure sets it
  // again.
  if (writer_) ReportWrites(false);
  if (damagedInPlace_) {
    // The writer must be idle before the file is renamed under it. If the move fails, the flag
    // stays set and the next Save tries again.
    if (writer_) ReportWrites(true);
    std::string err;
    if (!MoveDamagedAside(err))
      return FailSave("the damaged file there could not be moved aside (" + err + ")");
    damagedInPlace_ = false;
    PruneDamagedCopies();
  }
  std::string bytes;
  if (!EncodeStore(values_, bytes)) return FailSave("a key or text is too long");
  if (writer_) {
    writer_->Hand(std::move(bytes));
    // Cleared at the handover; if this write fails, the report sets it again and the values count
    // as unsaved.
    dirty_ = false;
    return !lastWriteFailed_;
  }
  std::string error, warning;
  if (!WriteStoreFile(path_, bytes, error, warning)) {
    // `dirty_` is left as it was, so changes stay marked as unsaved and can be tried again.
    lastWriteFailed_ = true;
    return FailSave(error);
  }
  dirty_ = false;
  SaveSucceeded(warning);
  return true;
}

}  // namespace mm
