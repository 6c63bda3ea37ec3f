/* The least a C program does for what cgi-signin does in the benchmark: its baseline.
 *
 * With a session cookie (HTTP_COOKIE "BM_SES_ID_<host>=<n>") it connects to the session socket
 * LOCATION/PIPE/BRIMORA/<n> (LOCATION from $BRIMORA_CONF), makes the exchange of cgi-fetch.exe
 * byte for byte (SESS, EXEC, the BRX_ variables as SVAR and the others as UVAR, URL-encoded, DONE,
 * a reply after each) and relays the answer with 1024-byte reads and writes. Without one it makes
 * the lookups and the TCP connect of a login (service "brimora", port 9999 by default) and, when
 * that is refused, writes error page 2003 as cgi-signin.exe does.
 *
 * Plain POSIX, written for the benchmark: it trusts its input and checks no more than it must. */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static int fd;
static char in[4096];
static size_t inStart, inEnd;

static void sendText(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = send(fd, text, left, MSG_NOSIGNAL);
        if (n <= 0) exit(1);
        text += n;
        left -= (size_t)n;
    }
}

/* Reads lines until a reply ("ddd " and more); 0 at the end of the input. */
static int reply(void) {
    for (;;) {
        char* lf = memchr(in + inStart, '\n', inEnd - inStart);
        if (lf) {
            size_t length = (size_t)(lf - (in + inStart));
            int isReply = length > 4 && in[inStart + 3] == ' ';
            inStart += length + 1;
            if (isReply) return 1;
            continue;
        }
        if (inStart > 0) {
            memmove(in, in + inStart, inEnd - inStart);
            inEnd -= inStart;
            inStart = 0;
        }
        ssize_t n = read(fd, in + inEnd, sizeof in - inEnd);
        if (n <= 0) return 0;
        inEnd += (size_t)n;
    }
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

/* Decodes text[0..length) in place; its new length. */
static size_t urlDecode(char* text, size_t length) {
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 2 < length) {
            c = (char)(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        text[out++] = c;
    }
    return out;
}

/* "<command> <name>", a reply, the value in encoded lines and "#", a reply. */
static void sendVariable(const char* command, const char* name, const char* value, size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    char line[160];
    snprintf(line, sizeof line, "%s %s\r\n", command, name);
    sendText(line);
    reply();
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)value[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            line[n++] = (char)c;
        } else if (c == ' ') {
            line[n++] = '+';
        } else {
            line[n++] = '%';
            line[n++] = hex[c >> 4];
            line[n++] = hex[c & 15];
        }
        if (n > 70) {
            line[n++] = '\n';
            line[n] = '\0';
            sendText(line);
            n = 0;
        }
    }
    line[n++] = '\n';
    line[n] = '\0';
    sendText(line);
    sendText("#\r\n");
    reply();
}

/* The variables of the query, reserved ones (wanted 1) or the others (wanted 0), in order. */
static void sendVariables(const char* query, int wanted) {
    static const char* const reserved[] = {"env", "userid", "passwd", "html", "urlpath", "template",
                                           "oid", "ctype", "sc", "do", "fn", "content"};
    char piece[4096];
    while (*query) {
        size_t length = strcspn(query, "&");
        if (length < sizeof piece) {
            memcpy(piece, query, length);
            piece[length] = '\0';
            char* equals = strrchr(piece, '=');
            if (equals && equals != piece) {
                *equals = '\0';
                size_t nameLength = urlDecode(piece, (size_t)(equals - piece));
                piece[nameLength] = '\0';
                size_t valueLength = urlDecode(equals + 1, strlen(equals + 1));
                const char* shortName = NULL;
                if (strncasecmp(piece, "BRX_", 4) == 0)
                    for (size_t i = 0; i < sizeof reserved / sizeof *reserved; ++i)
                        if (strcasecmp(piece + 4, reserved[i]) == 0) shortName = reserved[i];
                if (wanted && shortName) sendVariable("SVAR", shortName, equals + 1, valueLength);
                if (!wanted && !shortName) sendVariable("UVAR", piece, equals + 1, valueLength);
            }
        }
        query += length;
        if (*query == '&') ++query;
    }
}

static int sessionNumber(void) {
    const char* cookie = getenv("HTTP_COOKIE");
    char host[256] = {0}, name[300];
    if (!cookie || gethostname(host, sizeof host - 1) != 0) return 0;
    snprintf(name, sizeof name, "BM_SES_ID_%s=", host);
    const char* at = strstr(cookie, name);
    return at ? atoi(at + strlen(name)) : 0;
}

static void location(char* out, size_t size) {
    const char* path = getenv("BRIMORA_CONF");
    FILE* file = fopen(path ? path : "/etc/brimora/brimora-1.1.conf", "r");
    char line[1024];
    out[0] = '\0';
    while (file && fgets(line, sizeof line, file)) {
        if (strncmp(line, "LOCATION=", 9) == 0) {
            size_t length = strcspn(line + 9, "\r\n");
            if (length + 2 > size) break;
            memcpy(out, line + 9, length);
            if (length == 0 || out[length - 1] != '/') out[length++] = '/';
            out[length] = '\0';
            break;
        }
    }
    if (file) fclose(file);
}

static void errorPage2003(void) {
    char page[1024], stamp[64];
    time_t now = time(NULL);
    struct tm brokenDown;
    gmtime_r(&now, &brokenDown);
    strftime(stamp, sizeof stamp, "%a, %d %b %Y %X GMT", &brokenDown);
    int n = snprintf(page, sizeof page,
                     "Content-type: text/html\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nAge: 0\r\n"
                     "Expires: Thu, 01 Dec 1994 16:00:00 GMT\r\nLast-Modified: %s\r\n"
                     "\r\n<html><head><title>Brimora: Error Information</title></head>"
                     "<body><h1>Brimora error (CGI)</h1>\r\n<h2>2003 : Unable to contact Brimora server.<br>"
                     "Please contact the server administrator.</h2></body></html>\r\n",
                     stamp);
    fwrite(page, 1, (size_t)n, stdout);
    fflush(stdout);
}

/* The lookups and the connect of a login; 0 when the connect was refused. */
static int login(void) {
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    struct servent* service = getservbyname("brimora", "tcp");
    int port = service ? ntohs((unsigned short)service->s_port) : 9999;
    struct addrinfo hints = {0}, *found = NULL;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, NULL, &hints, &found) != 0) return 0;
    struct sockaddr_in address = *(struct sockaddr_in*)found->ai_addr;
    freeaddrinfo(found);
    address.sin_port = htons((unsigned short)port);
    fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connect(fd, (struct sockaddr*)&address, sizeof address) == 0;
}

int main(void) {
    int session = sessionNumber();
    if (session == 0) {
        if (login()) return 1; /* a gateway that answers is not what this baseline measures */
        errorPage2003();
        return 1;
    }
    struct sockaddr_un address = {0};
    char root[1024];
    location(root, sizeof root);
    address.sun_family = AF_UNIX;
    char path[1100];
    snprintf(path, sizeof path, "%sPIPE/BRIMORA/%d", root, session);
    if (strlen(path) >= sizeof address.sun_path) return 1;
    memcpy(address.sun_path, path, strlen(path) + 1);
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) return 1;
    const char* query = getenv("QUERY_STRING");
    char line[64];
    reply();
    snprintf(line, sizeof line, "SESS %d\r\n", session);
    sendText(line);
    reply();
    sendText("EXEC\r\n");
    reply();
    sendVariables(query ? query : "", 1);
    sendVariables(query ? query : "", 0);
    sendText("DONE\r\n");
    reply();
    reply();

    /* The answer: what the line reader holds already, then 1024 bytes at a time. */
    char piece[1024];
    if (inEnd > inStart && write(1, in + inStart, inEnd - inStart) < 0) return 1;
    ssize_t n;
    while ((n = read(fd, piece, sizeof piece)) > 0)
        if (write(1, piece, (size_t)n) != n) return 1;
    return 0;
}
