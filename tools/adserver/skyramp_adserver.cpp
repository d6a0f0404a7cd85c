// skyramp-adserver: a small ad network for the game and its tests.
//
// It serves the protocol in PROTOCOL.md (next to this file): init, an ad per
// unit and format with fill or no fill, creatives, and events. By default it
// binds the loopback address only. Every unit can be given a behaviour, so
// that tests can see what the game does with a network that fails:
//
//   skyramp-adserver --port 0 --unit skyramp/interstitial:fill=0 --unit skyramp/banner-top:latency=5000
//
// The network's test units (skyramp-test/...) always fill and label their
// creatives "Test ad", whatever else is set.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

// Answers the game's ad requests over HTTP and can fail on purpose, unit by unit. The options are
// turned into a table of rules and the catalogue is loaded once, before any request is served. An
// ad request goes through the failure rules, then the fill count, then the choice of a creative,
// and the answer holds a picture path that leads the game back to the creative handler. The
// handlers share the fill counts and turns under one mutex. The port is bound before it is
// announced, and a signal ends the listening.
const char* kUsage =
    "usage: skyramp-adserver [options]\n"
    "  --bind ADDR        address to listen on (default 127.0.0.1, this machine only)\n"
    "  --port N           port to listen on (default 8790; 0 picks a free one)\n"
    "  --creatives DIR    the ad catalogue: DIR/ads.json and its pictures\n"
    "                     (default: the game's house ads, " SKY_CONTENT_DIR "/ads)\n"
    "  --unit NAME:RULES  how the unit NAME behaves (NAME * sets every unit); RULES is a\n"
    "                     comma-separated list of\n"
    "                       fill=F        share of requests that get an ad, 0 to 1 (default 1)\n"
    "                       latency=MS    wait MS milliseconds before answering\n"
    "                       status=CODE   answer every request with HTTP CODE\n"
    "                       badjson       answer with a body that is not JSON\n"
    "                       oversize      answer with a body far beyond any sane size\n"
    "                       badimage      serve a creative picture that is not a picture\n"
    "                       hugeimage     serve a creative picture that claims 100000x100000 pixels\n"
    "                     test units (names starting skyramp-test/) always fill\n"
    "  --quiet            do not print each request and event\n"
    "  --help             show this text\n"
    "The first line on standard output is 'skyramp-adserver: listening on http://ADDR:PORT'.\n";

// The defaults describe a server that behaves. A latency or status of 0 means the rule is not set.
struct Rules {
  double fill = 1;
  int latencyMs = 0;
  int status = 0;
  bool badJson = false, oversize = false, badImage = false, hugeImage = false;
};

struct UnitState {
  double carry = 0;  // fill accumulator: fill=0.5 fills every other request
};

// Filled before the server starts and only read after that, so the handlers use it without the
// mutex.
struct Catalogue {
  std::vector<json> creatives;
  std::set<std::string> files;  // the only pictures the server hands out
};

// Changes r in place, so rules already in it stay unless the argument names them again, and the
// flags can only be switched on. On failure unit and r may be half filled, and the caller must
// drop them.
bool ParseRules(const std::string& arg, std::string& unit, Rules& r, std::string& err) {
  // The last colon separates the name from the rules, so a name may hold colons itself: a:b:fill=0
  // gives the unit a:b.
  size_t colon = arg.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    err = "--unit takes NAME:RULES, not '" + arg + "'";
    return false;
  }
  unit = arg.substr(0, colon);
  std::stringstream ss(arg.substr(colon + 1));
  std::string item;
  while (std::getline(ss, item, ',')) {
    // Empty items are skipped, so a name with nothing after its colon is accepted and keeps the
    // rules r came with.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    // Without an equals sign the whole item becomes the key and the value is empty. The flags
    // insist on that empty value, so badjson=1 is refused as unknown.
    std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
    char* end = nullptr;
    if (k == "fill") {
      r.fill = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || r.fill < 0 || r.fill > 1) return err = "fill takes 0 to 1, not '" + v + "'", false;
    } else if (k == "latency") {
      long ms = std::strtol(v.c_str(), &end, 10);
      // An empty value needs its own check, as strtol then stops at the terminator just as it does
      // after a good number. The upper limit is ten minutes.
      if (v.empty() || *end || ms < 0 || ms > 600000) return err = "latency takes milliseconds, not '" + v + "'", false;
      r.latencyMs = static_cast<int>(ms);
    } else if (k == "status") {
      long code = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || code < 100 || code > 599) return err = "status takes an HTTP code, not '" + v + "'", false;
      r.status = static_cast<int>(code);
    } else if (k == "badjson" && v.empty()) {
      r.badJson = true;
    } else if (k == "oversize" && v.empty()) {
      r.oversize = true;
    } else if (k == "badimage" && v.empty()) {
      r.badImage = true;
    } else if (k == "hugeimage" && v.empty()) {
      r.hugeImage = true;
    } else {
      err = "unknown unit rule '" + item + "'";
      return false;
    }
  }
  return true;
}

// Fails when the list is absent or ends up empty, so a wrong directory stops the start and does
// not look like a network without fill.
bool LoadCatalogue(const std::string& dir, Catalogue& c, std::string& err) {
  std::ifstream in(dir + "/ads.json");
  if (!in) return err = "cannot read " + dir + "/ads.json", false;
  // The last argument turns exceptions off; bad JSON comes back as a discarded value, which the
  // next check catches.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("creatives") || !j["creatives"].is_array())
    return err = dir + "/ads.json has no \"creatives\" list", false;
  for (const auto& e : j["creatives"]) {
    // An entry without a string id is passed over and the rest still load. The ad handler reads
    // the id as a string without checking again.
    if (!e.is_object() || !e.value("id", json()).is_string()) continue;
    c.creatives.push_back(e);
    if (e.contains("images") && e["images"].is_object())
      for (auto& [k, v] : e["images"].items())
        if (v.is_string()) c.files.insert(v.get<std::string>());
  }
  if (c.creatives.empty()) return err = dir + "/ads.json lists no creatives", false;
  return true;
}

// A file that cannot be opened gives an empty string, which the creative handler answers with 404.
std::string ReadFile(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A PNG signature and header that claim an enormous picture.
std::string HugePngHeader() {
  // The width and height are the four bytes 00 01 86 A0 each, which is 100000 with the high byte
  // first. No picture data follows the header.
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  // The length is passed because the bytes contain zeros, at which a plain C string would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

// Returns 2 for bad options, 1 when the catalogue, the port or the listening fails, and 0 after
// the help text or a stop by signal.
int main(int argc, char** argv) {
  std::string bind = "127.0.0.1", dir = SKY_CONTENT_DIR "/ads";
  int port = 8790;
  bool quiet = false;
  std::map<std::string, Rules> rules;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves the loop's own index past it, so it is not read as an
    // option too.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "skyramp-adserver: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      out = argv[++i];
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--bind") {
      value(bind);
    } else if (a == "--port") {
      value(v);
      char* end = nullptr;
      long p = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || p < 0 || p > 65535) {
        std::fprintf(stderr, "skyramp-adserver: --port takes 0 to 65535, not '%s'\n", v.c_str());
        return 2;
      }
      port = static_cast<int>(p);
    } else if (a == "--creatives") {
      value(dir);
    } else if (a == "--unit") {
      value(v);
      std::string unit, err;
      // Starts from the * rules given so far, so order matters: *:latency=100 followed by a:fill=0
      // gives a both rules, while the other way round a gets only fill=0.
      Rules r = rules.count("*") ? rules["*"] : Rules{};
      if (!ParseRules(v, unit, r, err)) {
        std::fprintf(stderr, "skyramp-adserver: %s\n", err.c_str());
        return 2;
      }
      rules[unit] = r;
    } else if (a == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "skyramp-adserver: unknown option '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }

  Catalogue cat;
  std::string err;
  if (!LoadCatalogue(dir, cat, err)) {
    std::fprintf(stderr, "skyramp-adserver: %s\n", err.c_str());
    return 1;
  }

  // Guards the fill counts, the turns and the printed lines. It is not recursive, so log and
  // rulesFor must not be called while it is held.
  std::mutex m;
  std::map<std::string, UnitState> units;
  std::map<std::string, size_t> turn;
  std::atomic<bool> stopping{false};
  auto log = [&](const std::string& line) {
    if (quiet) return;
    std::lock_guard<std::mutex> l(m);
    std::printf("%s\n", line.c_str());
    // Flushed line by line, so a program reading through a pipe sees each entry at once.
    std::fflush(stdout);
  };
  auto rulesFor = [&](const std::string& unit) {
    std::lock_guard<std::mutex> l(m);
    // An exact name wins over *, and without either the unit gets the defaults. The result is a
    // copy, so the caller can use it after the lock is gone.
    auto it = rules.find(unit);
    if (it != rules.end()) return it->second;
    it = rules.find("*");
    return it != rules.end() ? it->second : Rules{};
  };
  // Sleeps in small steps so that a stop is never held up by a slow answer.
  auto wait = [&](int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  // Applies the unit's failure rules; true when the answer has been given.
  auto misbehave = [&](const Rules& r, httplib::Response& res) {
    // Latency combines with every other rule, because the code goes on after the wait. Among the
    // rest the first one set wins: status, then badjson, then oversize.
    if (r.latencyMs) wait(r.latencyMs);
    if (r.status) {
      res.status = r.status;
      res.set_content("{\"error\": \"as configured\"}", "application/json");
      return true;
    }
    if (r.badJson) {
      // Cut off in the middle of a word but sent with the normal status, so only the parsing
      // fails.
      res.set_content("{\"fill\": tru", "application/json");
      return true;
    }
    if (r.oversize) {
      // Valid JSON of a little over 8 MiB; the size is the only thing wrong with it.
      std::string big = "{\"fill\": false, \"padding\": \"" + std::string(8 * 1024 * 1024, 'x') + "\"}";
      res.set_content(big, "application/json");
      return true;
    }
    return false;
  };

  httplib::Server svr;
  svr.set_payload_max_length(64 * 1024);  // events are small; nothing bigger is read

  svr.Get("/v1/init", [&](const httplib::Request&, httplib::Response& res) {
    json units = json::array();
    // The unit rules do not apply here, so init succeeds even when every unit is set to fail.
    res.set_content(json{{"ok", true}, {"network", "skyramp-adserver"}, {"protocol", 1}}.dump(), "application/json");
    log("init");
  });

  svr.Get("/v1/ad", [&](const httplib::Request& req, httplib::Response& res) {
    std::string unit = req.get_param_value("unit"), format = req.get_param_value("format");
    static const std::set<std::string> formats = {"banner", "medium", "interstitial", "rewarded"};
    // A parameter that was not sent reads as an empty string, so it ends here as well.
    if (unit.empty() || unit.size() > 200 || !formats.count(format)) {
      res.status = 400;
      res.set_content("{\"error\": \"unit and format (banner, medium, interstitial, rewarded) are needed\"}",
                      "application/json");
      return;
    }
    bool test = unit.rfind("skyramp-test/", 0) == 0;
    // Test units skip the table altogether, so even *:status=500 does not reach them.
    Rules r = test ? Rules{} : rulesFor(unit);
    // Done before the lock is taken, or one slow unit would hold up all the others. An answer
    // given here uses up neither fill nor a turn.
    if (misbehave(r, res)) {
      log("ad " + unit + " " + format + ": misbehaving as configured");
      return;
    }
    json ad;
    {
      std::lock_guard<std::mutex> l(m);
      UnitState& u = units[unit];
      u.carry += test ? 1.0 : r.fill;
      // With fill=0.25 the sum goes 0.25, 0.5, 0.75, 1, so every fourth request fills. The small
      // margin is for rounding: ten times 0.1 adds up to slightly less than 1.
      bool fill = u.carry >= 1 - 1e-9;
      if (fill) u.carry -= 1;
      // The pointers stay valid because the catalogue does not change while the server runs.
      std::vector<const json*> fits;
      for (const auto& c : cat.creatives)
        if (c.contains("images") && c["images"].contains(format)) fits.push_back(&c);
      if (fill && !fits.empty()) {
        // The turn is counted per format and shared by all units. With three fitting creatives the
        // picks go 0, 1, 2 and then 0 again.
        const json& c = *fits[turn[format]++ % fits.size()];
        std::string title = c.value("title", c["id"].get<std::string>());
        std::string image = "/v1/creative/" + c["images"][format].get<std::string>();
        // The picture is fetched in a separate request that does not name the unit, so the rule
        // travels in the address.
        if (r.badImage) image += "?bad=1";
        if (r.hugeImage) image += "?huge=1";
        ad = {{"id", c["id"]},
              {"title", test ? "Test ad: " + title : title},
              {"body", c.value("body", "")},
              {"click", c.value("click", "")},
              {"image", image},
              {"test", test},
              {"reward", {{"type", c.value("rewardType", "coins")}, {"amount", c.value("rewardAmount", 1.0)}}},
              {"minViewSeconds", c.value("minViewSeconds", 5.0)},
              {"videoSeconds", c.value("videoSeconds", 15.0)}};
      }
    }
    // Still null if the unit had no fill or if no creative has a picture in this format; the game
    // gets the same answer for both.
    if (ad.is_null()) {
      res.set_content("{\"fill\": false}", "application/json");
      log("ad " + unit + " " + format + ": no fill");
      return;
    }
    res.set_content(json{{"fill", true}, {"ad", ad}}.dump(), "application/json");
    log("ad " + unit + " " + format + ": " + ad["id"].get<std::string>());
  });

  svr.Get(R"(/v1/creative/([A-Za-z0-9_.\-]+))", [&](const httplib::Request& req, httplib::Response& res) {
    // The pattern allows no slash, so this is a single file name.
    std::string file = req.matches[1];
    // Only pictures the catalogue names: no path reaches outside it.
    if (!cat.files.count(file) || file.find("..") != std::string::npos) {
      res.status = 404;
      return;
    }
    if (req.has_param("huge")) return res.set_content(HugePngHeader(), "image/png");
    // Still labelled as PNG, so the fault shows only when the game decodes it.
    if (req.has_param("bad")) return res.set_content("<html>not a picture</html>", "image/png");
    std::string bytes = ReadFile(dir + "/" + file);
    // Covers a picture that the catalogue lists but that is absent or empty on disk.
    if (bytes.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(bytes, "image/png");
  });

  svr.Post("/v1/event", [&](const httplib::Request& req, httplib::Response& res) {
    json j = json::parse(req.body, nullptr, false);
    static const std::set<std::string> kinds = {"impression", "click", "reward", "close"};
    // The order counts: value() throws on anything but an object, so that is checked first. An
    // absent kind becomes null and is refused like a wrong one.
    if (j.is_discarded() || !j.is_object() || !j.value("kind", json()).is_string() ||
        !kinds.count(j["kind"].get<std::string>())) {
      res.status = 400;
      return;
    }
    log("event " + j["kind"].get<std::string>() + " unit=" + j.value("unit", "") + " ad=" + j.value("ad", ""));
    res.status = 204;
  });

  // With port 0 the system picks the port and the call returns it. Both ways give a negative
  // number on failure.
  int bound = port == 0 ? svr.bind_to_any_port(bind) : (svr.bind_to_port(bind, port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "skyramp-adserver: cannot listen on %s:%d\n", bind.c_str(), port);
    return 1;
  }

  // A game that hangs up on an oversized answer must not take the server down.
  signal(SIGPIPE, SIG_IGN);
  // Ctrl-C and kill stop the server cleanly.
  sigset_t sigs;
  sigemptyset(&sigs);
  sigaddset(&sigs, SIGINT);
  sigaddset(&sigs, SIGTERM);
  // Must come before any thread is started, because threads inherit the mask. Otherwise a worker
  // could receive the signal in place of the thread waiting for it.
  pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
  // Lets the stopper give up waiting for a server whose listening has already ended and which will
  // not run again.
  std::atomic<bool> listenDone{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&sigs, &sig);
    // Set before stop() so that handlers sleeping in wait give up within about 10 ms.
    stopping = true;
    // A signal right after start-up may come before the server runs, and
    // stop() on a server not yet running does nothing.
    while (!svr.is_running() && !listenDone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    svr.stop();
  });
  // Not joined, because if listening fails without a signal this thread stays in sigwait and a
  // join would hang.
  stopper.detach();

  // Printed after binding, so with --port 0 it shows the real port, and flushed so that a waiting
  // test can read it at once.
  std::printf("skyramp-adserver: listening on http://%s:%d\n", bind.c_str(), bound);
  std::fflush(stdout);
  // Blocks here until the stopper calls stop() or listening fails.
  bool ok = svr.listen_after_bind();
  listenDone = true;
  stopping = true;
  return ok ? 0 : 1;
}
