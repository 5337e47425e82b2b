#pragma once
// Shared helpers for the installer tests: private temporary folders (never
// the real home), small file writers and a recursive clean-up.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace setup_test {

// A fresh folder under the build's test area, removed again on destruction.
class TempDir {
public:
    TempDir()
    {
        const char *base = std::getenv("WKP_TEST_TMP");
        std::string parent = base && *base ? base : "/tmp";
        std::filesystem::create_directories(parent);
        std::string pattern = parent + "/setupXXXXXX";
        char *made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) {
            // Undo read-only modes a test set, so everything can go.
            for (auto &e : std::filesystem::recursive_directory_iterator(path_, ec))
                if (e.is_directory(ec) && !e.is_symlink(ec))
                    chmod(e.path().c_str(), 0755);
            std::filesystem::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void write_file(const std::string &path, const std::string &data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out) {
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    }
}

inline std::string read_file(const std::string &path)
{
    std::string data;
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return data;
    char piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
        data.append(piece, n);
    std::fclose(in);
    return data;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace setup_test
