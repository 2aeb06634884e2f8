#include "kstbase/database.h"

#include <fcntl.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kstbase/check.h"
#include "kstbase/database_handle.h"
#include "kstbase/dos_path.h"
#include "kstbase/engine_hooks.h"
#include "kstbase/text.h"

namespace {

// Header version bytes of table formats whose layout differs from the
// dBASE III/IV one that the engine reads (dBASE II / FoxBASE, dBASE 7).
bool isForeignLayout(unsigned char version) {
  return version == 0x02 || version == 0x04 || version == 0x8C || version == 0x44 ||
         version == 0x64;
}

// The engine trusts the header; a damaged or truncated file must be refused
// before a record is read from it.
bool hasSoundLayout(DBFHandle dbf, const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return false;
  if (dbf->nHeaderLength < 33 || dbf->nRecordLength < 1 || dbf->nRecords < 0)
    return false;
  for (int i = 0; i < dbf->nFields; ++i) {
    if (dbf->panFieldSize[i] < 0 || dbf->panFieldOffset[i] < 1)
      return false;
    long long fieldEnd = dbf->panFieldOffset[i] + static_cast<long long>(dbf->panFieldSize[i]);
    if (fieldEnd > dbf->nRecordLength)
      return false;
  }
  long long needed =
      dbf->nHeaderLength + static_cast<long long>(dbf->nRecords) * dbf->nRecordLength;
  return needed <= st.st_size;
}

// The file's first byte; 0 when it has none or is not a regular file (a named
// pipe must not hang the open).
unsigned char firstByte(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return 0;
  struct stat st;
  unsigned char c = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::read(fd, &c, 1) != 1)
    c = 0;
  ::close(fd);
  return c;
}

// The table naming rule, on the last path component: cut at its first blank,
// and append ".DBF" when the result has no dot.
std::string applyNamingRule(const std::string& name) {
  if (name.empty())
    return name;
  std::string file(text::before(dosFileName(name), ' '));
  if (file.find('.') == std::string::npos)
    file += ".DBF";
  return std::string(dosDirectoryPart(name)) + file;
}

}  // namespace

// -------------------------------------------------------------------- Database

Database::Database(const std::string& fileName, EngineContext& context)
    : fileName_(applyNamingRule(fileName)), context_(context) {
  current_.table_ = this;
}

Database::~Database() = default;

void Database::open() {
  if (handle_ == nullptr) {
    if (fileName_.empty()) {
      throw SystemError("Attempt to open a database without initializing filename.");
    }
    std::string path = resolveDosPath(fileName_);
    DBFHandle dbf = nullptr;
    if (!isForeignLayout(firstByte(path))) {
      engine::setPendingPath(path);
      dbf = DBFOpenLL(path.c_str(), "rb+", engine::hooks());
      if (dbf == nullptr)
        dbf = DBFOpenLL(path.c_str(), "rb", engine::hooks());
      engine::setPendingPath("");
    }
    if (dbf != nullptr && !hasSoundLayout(dbf, path)) {
      DBFClose(dbf);
      dbf = nullptr;
    }
    if (dbf == nullptr)
      throw SystemError(fileName_ + " cannot be opened.");
    handle_ = new Handle{dbf, false};
    std::lock_guard hold(context_.impl_->lock);
    context_.impl_->open.insert(handle_);
  }
  first();
}

void Database::close() {
  if (handle_ == nullptr)
    return;
  Handle* handle = handle_;
  handle_ = nullptr;
  current_.fieldIndex_ = -1;
  {
    std::lock_guard hold(context_.impl_->lock);
    context_.impl_->open.erase(handle);
  }
  long failuresBefore = engine::ioFailures();
  if (handle->changed) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DBFSetLastModifiedDate(handle->dbf, local.tm_year, local.tm_mon + 1, local.tm_mday);
  }
  DBFClose(handle->dbf);
  delete handle;
  if (engine::ioFailures() != failuresBefore)
    throw SystemError(fileName_ + " cannot be closed.");
}

void Database::addField(const std::string& name, char type, int width, int decimals) {
  if (!definitions_)
    definitions_ = std::make_unique<std::vector<FieldDefinition>>();
  definitions_->push_back({name, type, width, width == 0 ? 0 : decimals});
}

void Database::create() {
  if (!definitions_ || definitions_->empty()) {
    throw SystemError("No database structure has been created.");
  }
  std::string path = resolveDosPath(fileName_);
  engine::setPendingPath(path);
  DBFHandle dbf = fileName_.empty() ? nullptr : DBFCreateLL(path.c_str(), nullptr, engine::hooks());
  engine::setPendingPath("");
  bool ok = dbf != nullptr;
  for (const FieldDefinition& def : *definitions_) {
    if (!ok)
      break;
    ok = DBFAddNativeFieldType(dbf, def.name.c_str(), def.type, def.width, def.decimals) >= 0;
  }
  if (!ok) {
    if (dbf != nullptr)
      DBFClose(dbf);
    throw SystemError(fileName_ + " cannot be created.");
  }
  definitions_.reset();
  if (handle_ != nullptr)
    close();
  handle_ = new Handle{dbf, true};
  {
    std::lock_guard hold(context_.impl_->lock);
    context_.impl_->open.insert(handle_);
  }
  first();
}

DataField& Database::field(const std::string& name) {
  if (handle_ == nullptr)
    throw SystemError("Attempt to access invalid database.");
  std::string wanted = text::trimmed(text::toUpper(name), text::kTrimTrailing);
  DBFHandle dbf = handle_->dbf;
  for (int i = 0; i < dbf->nFields; ++i) {
    char stored[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf, i, stored, nullptr, nullptr);
    if (text::equalsNoCase(stored, wanted)) {
      current_.fieldIndex_ = i;
      return current_;
    }
  }
  current_.fieldIndex_ = -1;
  throw SystemError(name + ": Invalid Field.");
}

// The layer keeps its own record pointer: the engine loads a record only
// when its bytes are asked for. Past the last record it stands on count + 1.
void Database::first() {
  go(1);
}

void Database::go(std::int32_t record) {
  KST_CHECK(handle_ != nullptr);
  std::int32_t count = recordCount();
  record_ = (record < 1 || record > count) ? count + 1 : record;
}

void Database::skip(std::int32_t count) {
  KST_CHECK(handle_ != nullptr);
  go(record_ + count);
}

bool Database::eof() const {
  return handle_ == nullptr || record_ > recordCount();
}

std::int32_t Database::recordNumber() const {
  return record_;
}

std::int32_t Database::recordCount() const {
  return handle_ == nullptr ? 0 : DBFGetRecordCount(handle_->dbf);
}

void Database::append() {
  KST_CHECK(handle_ != nullptr);
  DBFHandle dbf = handle_->dbf;
  std::int32_t count = recordCount();
  // Writing a field of the record behind the last appends a blank record.
  if (dbf->nFields > 0) {
    std::string blanks(static_cast<std::size_t>(dbf->panFieldSize[0]), ' ');
    DBFWriteAttributeDirectly(dbf, count, 0, blanks.data());
  }
  handle_->changed = true;
  record_ = count + 1;
}

const char* Database::recordBytes() const {
  if (handle_ == nullptr || eof())
    return nullptr;
  // The table's size was checked on opening, so a record that cannot be
  // read met a read error (or a table cut short meanwhile): never blanks.
  const char* bytes = DBFReadTuple(handle_->dbf, record_ - 1);
  if (bytes == nullptr)
    throw SystemError(fileName_ + " cannot be read.");
  return bytes;
}

void Database::markChanged() {
  if (handle_ != nullptr)
    handle_->changed = true;
}
