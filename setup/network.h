#pragma once
// The product web site: a reachability check that runs in a child process
// and answers through a pipe, and the launch of a web browser on the site or
// on the product's local page.

#include <string>

struct install_state;

// A running check: the child's process number, the pipe's read end and the
// answer once read (the byte can be read only once, and the website step may
// ask more than once).
struct network_check {
    int pid;
    int fd;
    int answer;  // -1 until the child has answered, then 0 or 1
};

// 0 when the address is local or its server accepts a TCP connection.
int probe_url(const char *address);
network_check *start_network_check(install_state *state, const char *address);
// 1 when the child has already answered that the site is reachable.
int network_check_result(network_check *check);
void free_network_check(network_check *check);
// "file://" address of the product's local page (static buffer) or null.
const char *local_page_address(install_state *state);
// The launcher's result, or -1 when there is nothing to show.
int show_website(install_state *state, int (*launcher)(const char *address));
// The browser command for an address, the address quoted for the shell:
// 0, or -1 when no browser fits.
int browser_command(const char *address, std::string *command);
// The shell's exit status for the browser command, or -1 without a browser.
int launch_browser(const char *address);
// 1 when name is an executable regular file in a folder of PATH.
int program_in_path(const char *name);
