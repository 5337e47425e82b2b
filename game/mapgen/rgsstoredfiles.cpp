/*
 * Writes a byte string to a file through POSIX calls, under its native name.
 */
#include "rgsstoredfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include "zvfilesystem.h"

int32_t RGSWriteNativeFile(const ZVString& path, const std::string& bytes) {
  ZVString native;
  ZVFileSystem::Instance()->PCToNativeFilename(path, &native);
  const int fd = ::open(native._trueDataPtr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) return 0;
  size_t done = 0;
  // One write may take only part of the bytes, so each pass resumes at done; stopping early leaves
  // a partial file and answers 0.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == bytes.size() ? 1 : 0;
}
