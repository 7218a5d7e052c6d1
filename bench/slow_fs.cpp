// SPDX-License-Identifier: MIT
// A slow disk for the learning record's benchmark: a FUSE file system that
// passes every call through to a folder and waits before each read, write,
// sync, open, create and metadata change, as a busy spinning disk or a network
// home folder would. Locks stay the kernel's (local to this machine).
//   torakuni_slow_fs BACKING_FOLDER MOUNT_POINT DELAY_MS [fuse options]
// Runs in the foreground until the mount point is unmounted.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Serves file system requests by running the matching system call on a backing folder. Handlers
// given a path map it there with Real. Open and Create keep the descriptor they get in file->fh,
// and Read, Write, Sync and Allocate work on it until Release closes it. main sets the folder and
// the delay before fuse_main starts, and nothing changes them later, so the handlers read both
// without a lock.
std::string g_backing;
std::chrono::microseconds g_delay{0};

// FUSE paths start with a slash at the mount point, so "/srv/data" and "/a.db" give
// "/srv/data/a.db".
std::string Real(const char* path) { return g_backing + path; }
void Wait() { std::this_thread::sleep_for(g_delay); }
// FUSE expects failures as negated errno values: ENOENT (2) goes back as -2, while zero and byte
// counts pass unchanged. errno must be read before another call can overwrite it.
int Result(int rc) { return rc < 0 ? -errno : rc; }

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
  // lstat describes a symbolic link itself, not its target, so links still show as links and
  // ReadLink gets asked for them.
  return Result(::lstat(Real(path).c_str(), info));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = ::opendir(Real(path).c_str());
  if (dir == nullptr) return -errno;
  // Offset 0 for each entry tells FUSE that the whole listing comes in this one call, which is why
  // the offset parameter is ignored.
  while (dirent* entry = ::readdir(dir))
    fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
  ::closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  Wait();
  const int fd = ::open(Real(path).c_str(), file->flags);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
  Wait();
  const int fd = ::open(Real(path).c_str(), file->flags, mode);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  Wait();
  // pread takes its own offset, so concurrent requests on one handle share no file position.
  return Result(static_cast<int>(::pread(static_cast<int>(file->fh), buffer, size, offset)));
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  Wait();
  return Result(static_cast<int>(::pwrite(static_cast<int>(file->fh), buffer, size, offset)));
}

int Sync(const char*, int, fuse_file_info* file) {
  Wait();
  return Result(::fsync(static_cast<int>(file->fh)));
}

int Release(const char*, fuse_file_info* file) {
  return Result(::close(static_cast<int>(file->fh)));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
  Wait();
  // With an open handle the descriptor is used, which still works if the file was renamed or
  // unlinked meanwhile.
  if (file != nullptr) return Result(::ftruncate(static_cast<int>(file->fh), size));
  return Result(::truncate(Real(path).c_str(), size));
}

int Unlink(const char* path) {
  Wait();
  return Result(::unlink(Real(path).c_str()));
}
int Rename(const char* from, const char* to, unsigned int) {
  Wait();
  return Result(::rename(Real(from).c_str(), Real(to).c_str()));
}
int MakeDir(const char* path, mode_t mode) { return Result(::mkdir(Real(path).c_str(), mode)); }
int RemoveDir(const char* path) { return Result(::rmdir(Real(path).c_str())); }
int Access(const char* path, int mask) { return Result(::access(Real(path).c_str(), mask)); }
int ChangeMode(const char* path, mode_t mode, fuse_file_info*) {
  return Result(::chmod(Real(path).c_str(), mode));
}
int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return Result(::lchown(Real(path).c_str(), uid, gid));
}
int SetTimes(const char* path, const timespec times[2], fuse_file_info*) {
  return Result(::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}
int ReadLink(const char* path, char* buffer, size_t size) {
  // readlink adds no terminator, so one byte is held back for it. Success is reported as 0, not as
  // the length.
  const ssize_t n = ::readlink(Real(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}
int Allocate(const char*, int mode, off_t offset, off_t length, fuse_file_info* file) {
  Wait();
  if (mode != 0) return -EOPNOTSUPP;
  // posix_fallocate returns its error number instead of setting errno, so it is negated here and
  // doesn't go through Result.
  return -::posix_fallocate(static_cast<int>(file->fh), offset, length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: torakuni_slow_fs BACKING_FOLDER MOUNT_POINT DELAY_MS [fuse options]\n");
    return 2;
  }
  g_backing = argv[1];
  // Milliseconds become microseconds: "5" gives 5000. Text that isn't a number gives 0, hence no
  // delay.
  g_delay = std::chrono::microseconds(std::atol(argv[3]) * 1000);
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  operations.write = Write;
  operations.fsync = Sync;
  operations.release = Release;
  operations.truncate = Truncate;
  operations.unlink = Unlink;
  operations.rename = Rename;
  operations.mkdir = MakeDir;
  operations.rmdir = RemoveDir;
  operations.access = Access;
  operations.chmod = ChangeMode;
  operations.chown = ChangeOwner;
  operations.utimens = SetTimes;
  operations.readlink = ReadLink;
  operations.fallocate = Allocate;
  // FUSE must not see the folder and the delay: "fs /data /mnt 5 -o ro" becomes "fs /mnt -f -o
  // ro".
  std::vector<char*> args{argv[0], argv[2], const_cast<char*>("-f")};
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  return fuse_main(static_cast<int>(args.size()), args.data(), &operations, nullptr);
}
