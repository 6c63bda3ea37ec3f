/* The least a CGI program can do: the baseline for one request through cgi-signin. */
#include <stdio.h>

int main(void) {
    fputs("Content-type: text/html\r\n\r\n<html><body><h1>Fetched</h1></body></html>\r\n", stdout);
    return 0;
}
