// Serves a page with 50 resources on 127.0.0.1 for the capture benchmark.
// usage: serve_page PORT [DELAY_MS]  (DELAY_MS: time each answer takes, like a real
// server across a network; default 20)

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: serve_page PORT [DELAY_MS]\n");
        return 1;
    }
    int port = std::atoi(argv[1]);
    int delay = argc > 2 ? std::atoi(argv[2]) : 20;
    // A fixed seed gives the same picture bytes on every run.
    std::mt19937 random(42);
    auto bytes = [&](std::size_t n) {
        std::string s(n, '\0');
        // Casting the 32-bit draw to char keeps only its low byte.
        for (char& c : s) c = static_cast<char>(random());
        return s;
    };
    std::string page = "<html><head><title>Benchmark page</title>\n";
    httplib::Server server;
    for (int i = 0; i < 10; ++i) {
        std::string name = "/style" + std::to_string(i) + ".css";
        // Dropping the leading slash leaves a relative address, which the browser resolves against
        // the page's own address.
        page += "<link rel=\"stylesheet\" href=\"" + name.substr(1) + "\">\n";
        std::string css(5000, ' ');
        // Replacing 20 spaces with this 19-character rule leaves a 4999-byte sheet.
        css.replace(0, 20, "body { margin: 0 }\n");
        // The handler holds its own copies of css and delay, so it still works after the loop
        // ends; it sleeps before every answer.
        server.Get(name, [css, delay](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            res.set_content(css, "text/css");
        });
    }
    page += "</head><body>\n";
    for (int i = 0; i < 40; ++i) {
        std::string name = "/img/picture" + std::to_string(i) + ".png";
        page += "<p>Picture " + std::to_string(i) + "</p><img src=\"" + name.substr(1) + "\">\n";
        // Pictures grow from 10,000 bytes to 49,000 bytes.
        std::string data = bytes(10000 + 1000 * i);
        server.Get(name, [data, delay](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            res.set_content(data, "image/png");
        });
    }
    page += "</body></html>\n";
    // The page is registered last, once every link and image tag has been added to it.
    server.Get("/index.html", [page, delay](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        res.set_content(page, "text/html");
    });
    // Sixteen workers let up to sixteen delayed answers run at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // listen blocks while the server runs and returns false if it cannot bind the port.
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "serve_page: cannot listen on port %d\n", port);
        return 1;
    }
}
