// A library planted where a program must never load code from: when anything loads it, its constructor
// writes the file named by TOLVANE_PLANTED_MARKER.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

__attribute__((constructor)) static void WriteMarker() {
    const char* path = std::getenv("TOLVANE_PLANTED_MARKER");
    if (path == nullptr)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!write(fd, "ran\n", 4);
        close(fd);
    }
}

extern "C" __attribute__((visibility("default"))) const char QvrResources[16] = "QVRS";
extern "C" __attribute__((visibility("default"))) const unsigned int QvrResourcesSize = 16;
