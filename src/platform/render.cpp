#include "platform/render.h"

#include "platform/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {
namespace {

std::uint64_t next_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// ---------------------------------------------------------------------------

Texture::Texture(std::string n, int w, int h)
    : name(std::move(n)), width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 255), id(next_id()) {}

struct Texture::PaintJob {
  std::string name;
  int width = 0;
  int height = 0;
  std::mutex mutex;
  std::condition_variable finished_cv;
  std::function<void(Texture&)> paint;  // empty once a thread took it
  bool finished = false;                // `pixels` holds the picture
  std::vector<std::uint8_t> pixels;
  std::atomic<bool> taken{false};  // the texture holds the picture

  // Paints on this thread if no other took the painting yet; with it done,
  // `pixels` holds the picture. Called with `lock` held.
  void paint_or_wait(std::unique_lock<std::mutex>& lock) {
    if (paint) {
      auto p = std::exchange(paint, nullptr);
      lock.unlock();
      Texture scratch(name, width, height);
      p(scratch);
      lock.lock();
      pixels = std::move(scratch.pixels);
      finished = true;
      finished_cv.notify_all();
    }
    finished_cv.wait(lock, [this] { return finished; });
  }
};

namespace {

// The workers that paint textures ahead of their first use: a few, so that
// a scene that shows much new art at once finds most of it done, yet fewer
// than the cores, so that the frames go on meanwhile.
class PaintAhead {
 public:
  static PaintAhead& get() {
    static PaintAhead instance;
    return instance;
  }
  ~PaintAhead() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
  }
  void set(bool on) {
    const std::lock_guard lock(mutex_);
    on_ = on;
    if (!on) queue_.clear();
  }
  void add(const std::shared_ptr<Texture::PaintJob>& job, bool first = false) {
    {
      const std::lock_guard lock(mutex_);
      if (!on_ || stop_) return;
      if (first) {
        queue_.push_front(job);
      } else {
        queue_.push_back(job);
      }
      if (workers_.empty()) {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < std::min(3u, cores - 1); ++i) workers_.emplace_back([this] { work(); });
      }
    }
    wake_.notify_one();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      // A texture let go of before its turn is not painted.
      const std::shared_ptr<Texture::PaintJob> job = queue_.front().lock();
      queue_.pop_front();
      if (!job) continue;
      lock.unlock();
      {
        // Taken already (by a reader, or by another worker when it was put
        // first): nothing to wait for here.
        std::unique_lock job_lock(job->mutex);
        if (job->paint) job->paint_or_wait(job_lock);
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::weak_ptr<Texture::PaintJob>> queue_;
  bool on_ = false;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void Texture::paint_ahead(bool on) { PaintAhead::get().set(on); }

void Texture::paint_first() const {
  if (!paint_ || paint_->taken.load(std::memory_order_acquire)) return;
  {
    const std::lock_guard lock(paint_->mutex);
    if (!paint_->paint) return;
  }
  PaintAhead::get().add(paint_, true);
}

void Texture::paint_later(std::function<void(Texture&)> paint) {
  paint_ = std::make_shared<PaintJob>();
  paint_->name = name;
  paint_->width = width;
  paint_->height = height;
  paint_->paint = std::move(paint);
  pixels.clear();
  pixels.shrink_to_fit();
  PaintAhead::get().add(paint_);
}

const std::vector<std::uint8_t>& Texture::painted() const {
  if (paint_ && !paint_->taken.load(std::memory_order_acquire)) {
    // The painter runs once, here or on the worker, on a scratch texture;
    // the first caller after it is done takes its picture.
    std::unique_lock lock(paint_->mutex);
    paint_->paint_or_wait(lock);
    if (!paint_->taken.load(std::memory_order_relaxed)) {
      const_cast<Texture&>(*this).pixels = std::move(paint_->pixels);
      paint_->taken.store(true, std::memory_order_release);
    }
  }
  return pixels;
}

void Texture::set_pixel(int x, int y, Vec4 c) {
  if (paint_) painted();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  pixels[i] = to_byte(c.r);
  pixels[i + 1] = to_byte(c.g);
  pixels[i + 2] = to_byte(c.b);
  pixels[i + 3] = to_byte(c.a);
}

Vec4 Texture::pixel(int x, int y) const {
  if (paint_) painted();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return Vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
}

Material::Material(std::string name, Vec4 color, Shading shading)
    : name_(std::move(name)), color_(color), shading_(shading) {}

void Material::set_color(Vec4 c) {
  color_ = c;
  ++version_;
}
void Material::set_color2(Vec4 c) {
  color2_ = c;
  ++version_;
}
void Material::set_main_texture(TextureRef t) {
  main_texture_ = std::move(t);
  ++version_;
}
void Material::set_texture_scale(float s) {
  texture_scale_ = s;
  ++version_;
}

// ---------------------------------------------------------------------------

void MeshRenderer::on_enable() {
  if (world().has_renderer()) world().renderer().add(*this);
}
void MeshRenderer::on_disable() {
  if (world().has_renderer()) world().renderer().remove(*this);
}
void Camera::on_enable() {
  if (world().has_renderer()) world().renderer().add(*this);
}
void Camera::on_disable() {
  if (world().has_renderer()) world().renderer().remove(*this);
}
void Light::on_enable() {
  if (world().has_renderer()) world().renderer().add(*this);
}
void Light::on_disable() {
  if (world().has_renderer()) world().renderer().remove(*this);
}

Mat4 Camera::view() const {
  // Camera space looks along +z with +x right; GL's looks along -z. The
  // mirror in z makes the world read as the game's axes say (and turns
  // front faces clockwise on screen, which the backend accounts for).
  const Mat4 world_to_camera =
      glm::inverse(glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation()));
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * world_to_camera;
}

Mat4 Camera::projection(float aspect) const {
  return glm::perspective(fov_degrees * kDegToRad, aspect, near_plane, far_plane);
}

bool Renderer::request_screenshot(const std::filesystem::path& path) {
  world_.log().error("no screenshot of {}: nothing is drawn without a window", path.string());
  return false;
}

namespace textures {

TextureRef solid(std::string name, Vec4 color, int size) {
  auto t = std::make_shared<Texture>(std::move(name), size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->set_pixel(x, y, color);
  return t;
}

TextureRef checker(std::string name, Vec4 a, Vec4 b, int size, int cell) {
  auto t = std::make_shared<Texture>(std::move(name), size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->set_pixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  return t;
}

TextureRef noise(std::string name, Vec4 a, Vec4 b, int size, float scale, std::uint32_t seed) {
  // Tileable value noise: a lattice of random values that wraps at `scale`.
  const int cells = std::max(1, static_cast<int>(scale));
  std::vector<float> lattice(static_cast<std::size_t>(cells * cells));
  std::uint32_t s = seed * 2654435761u + 1u;
  for (float& v : lattice) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    v = static_cast<float>(s % 10000) / 9999.0f;
  }
  auto t = std::make_shared<Texture>(std::move(name), size, size);
  t->paint_later([lattice = std::move(lattice), cells, size, a, b](Texture& t) {
    auto at = [&](int x, int y) {
      return lattice[static_cast<std::size_t>(((y % cells + cells) % cells) * cells + ((x % cells + cells) % cells))];
    };
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float value = 0.0f;
        float amplitude = 0.5f;
        float total = 0.0f;
        for (int octave = 0; octave < 3; ++octave) {
          const float f = static_cast<float>(1 << octave);
          const float fx = static_cast<float>(x) / static_cast<float>(size) * static_cast<float>(cells) * f;
          const float fy = static_cast<float>(y) / static_cast<float>(size) * static_cast<float>(cells) * f;
          const int ix = static_cast<int>(std::floor(fx));
          const int iy = static_cast<int>(std::floor(fy));
          const float tx = fx - static_cast<float>(ix);
          const float ty = fy - static_cast<float>(iy);
          const float sx = tx * tx * (3 - 2 * tx);
          const float sy = ty * ty * (3 - 2 * ty);
          const float top = glm::mix(at(ix, iy), at(ix + 1, iy), sx);
          const float bottom = glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), sx);
          value += glm::mix(top, bottom, sy) * amplitude;
          total += amplitude;
          amplitude *= 0.5f;
        }
        t.set_pixel(x, y, glm::mix(a, b, value / total));
      }
    }
  });
  return t;
}

}  // namespace textures

}  // namespace engine
