// Runs one dialog widget on the terminal it is started in and writes the
// widget's answer to a file, or the installer's entry under a test home
// folder, so the tests can drive them through a terminal multiplexer.
// Built only for the tests.
//
//   dialog_driver OUT checklist MODE LIST_HEIGHT TAG TEXT STATUS HELP ...
//   dialog_driver OUT menu LIST_HEIGHT PRESELECTED TAG TEXT HELP ...
//   dialog_driver OUT textbox PATH
//   dialog_driver OUT input INIT
//   dialog_driver OUT msgbox PAUSE TEXT
//   dialog_driver OUT yesno START_NO TEXT
//   dialog_driver OUT gauge PERCENT
//   dialog_driver OUT attrs
//   dialog_driver OUT setup MEDIA_FOLDER [installer options]   (the installer's own entry)
// DIALOG_CR_WRAP=1 in the environment switches line breaking on.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "detect.h"
#include "dialog.h"
#include "setup_main.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const char *out_path = argv[1];
    std::string widget = argv[2];
    if (widget == "setup") {
        // The installer's entry itself, under the test's home folder; it
        // ends the process with the installer's exit status.
        const char *home = getenv("HOME");
        if (argc < 4 || !home || chdir(argv[3]) != 0)
            return 2;
        home_dir_set(home);
        argv[3] = const_cast<char *>("setup");
        setup_main(argc - 3, argv + 3);
    }
    const char *wrap = getenv("DIALOG_CR_WRAP");
    if (!dialog_screen_init())
        return 2;
    dialog_settings.back_title = "Driver";
    dialog_settings.cr_wrap = wrap && wrap[0] == '1';
    dialog_clear();

    // The answer goes out as soon as the widget returns, so a test can see
    // that it did while the box is still on screen.
    auto write_answer = [&](const std::string &text) {
        FILE *out = fopen(out_path, "w");
        if (!out)
            return;
        fprintf(out, "%s\n", text.c_str());
        fclose(out);
    };
    std::string answer;
    int fields_start = 0;
    auto number = [&](int i) { return i < argc ? atoi(argv[i]) : 0; };
    if (widget == "checklist") {
        int mode = number(3), list_height = number(4);
        fields_start = 5;
        int count = (argc - fields_start) / 4;
        std::vector<int> result(static_cast<size_t>(count), 7);
        int rc = dialog_checklist("Check", "Pick some", count + 7, 50, list_height, count,
                                  argv + fields_start, mode, result.data());
        answer = std::to_string(rc);
        for (int v : result)
            answer += " " + std::to_string(v);
    } else if (widget == "menu") {
        int list_height = number(3);
        dialog_settings.preselected_item = argv[4];
        fields_start = 5;
        int count = (argc - fields_start) / 3;
        answer = std::to_string(dialog_menubox("Menu", "Pick one", list_height + 7, 50,
                                               list_height, count, argv + fields_start));
    } else if (widget == "textbox") {
        answer = std::to_string(dialog_textbox("Viewer", argv[3], -1, -1));
    } else if (widget == "input") {
        int rc = dialog_inputbox("Input", "Type here", 10, 50, argc > 3 ? argv[3] : nullptr, 0);
        answer = std::to_string(rc) + " " + dialog_settings.input_text;
    } else if (widget == "msgbox") {
        answer = std::to_string(dialog_msgbox("Message", argv[4], 8, 40, number(3)));
        if (!number(3)) {
            write_answer(answer);
            read_dialog_key(stdscr);  // keeps the box on screen for a look
        }
    } else if (widget == "yesno") {
        answer = std::to_string(dialog_yesno("Request", argv[4], 7, 40, number(3)));
    } else if (widget == "gauge") {
        dialog_gauge_begin(10, 60);
        dialog_gauge("Installing...", "Copying files", number(3));
        answer = "0";
        write_answer(answer);
        read_dialog_key(stdscr);
        dialog_gauge_end();
    } else if (widget == "attrs") {
        for (int role = 0; role < DIALOG_ROLE_COUNT; ++role)
            answer += std::to_string(dialog_attributes[role] == dialog_mono_attribute(role));
    } else {
        dialog_screen_end();
        return 2;
    }
    dialog_screen_end();
    write_answer(answer);
    return 0;
}
