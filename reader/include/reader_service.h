// The reader as a DDE server: the service "Velmor HELP" with the topic "System" takes help commands for the
// window. And the reader's registration as the program that opens infobases.
#pragma once

#include <memory>
#include <string>

class DdeServer;
class ReaderWindow;

class ReaderService {
public:
    explicit ReaderService(ReaderWindow& window);
    ~ReaderService();
    ReaderService(const ReaderService&) = delete;
    ReaderService& operator=(const ReaderService&) = delete;

    // Registers the service; false when it cannot (another reader serves it already, or the system refuses).
    bool Start();
    // After a failed Start: true when another reader holds the service.
    bool InUse() const;

private:
    std::unique_ptr<DdeServer> m_server;
};

// The classes-root value through which programs find the reader: "Infobase\shell\open\command".
constexpr const char kReaderRegistryKey[] = "Infobase\\shell\\open\\command";
// Registers readerPath (absolute) there when the value is missing or names a file that does not exist.
// True when it wrote the value.
bool RegisterReader(const std::string& readerPath);
