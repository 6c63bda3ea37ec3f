// Request-variable parsing: the input is split into a query string, a POST line and a cookie
// header; each goes through the program's own parsing and must come out without a crash, a
// leak or a session number outside 0..2147483647.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/String.h"
#include "program/BrimoraCGI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t first = input.find('\x01');
    std::size_t second = first == std::string::npos ? std::string::npos : input.find('\x01', first + 1);
    std::string query = input.substr(0, first);
    std::string post = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    std::string cookie = second == std::string::npos ? "" : input.substr(second + 1);

    BrimoraCGI cgi("cgi-fetch.exe");
    cgi.createRequestInfo();  // no CGI environment: no variables
    cgi.setVarsFromArgs(String(query.c_str()));
    cgi.setVarsFromArgs(String(post.c_str()));
    cgi.setVarsFromVarList();

    std::int32_t session = sessionFromCookie(cookie.c_str(), "host.name");
    if (session < 0) std::abort();
    return 0;
}
