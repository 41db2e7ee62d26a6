// The yardstick of the windowed start: the least a program must do to show
// one GL frame the way the game's window does. It opens an SDL window of the
// game's default size (540 x 960 points) with an OpenGL 3.3 core context
// (the same attributes as the game's window), compiles and links one vertex
// and fragment shader pair, clears, reads one pixel back, swaps once and
// quits. It links SDL2 and GL only, nothing of the game.
//
//   bench_glreference [--width=W --height=H]
//
// Exit 0 when the frame was shown, 1 when a step failed (said on stderr).
// bench_windowstart times it against the game's start.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Compiled(GLuint shader, const char* what)
{
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bench_glreference: %s shader: %s\n", what, log);
    }
    return ok != 0;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 540, height = 960;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--width=", 8) == 0)
            width = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--height=", 9) == 0)
            height = std::atoi(argv[i] + 9);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bench_glreference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "bench_glreference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "bench_glreference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    const char* vs = "#version 330 core\n"
                     "layout(location = 0) in vec3 pos;\n"
                     "uniform mat4 mvp;\n"
                     "void main() { gl_Position = mvp * vec4(pos, 1.0); }\n";
    const char* fs = "#version 330 core\n"
                     "uniform vec4 tint;\n"
                     "out vec4 color;\n"
                     "void main() { color = tint; }\n";
    GLuint v = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glCompileShader(v);
    GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(f);
    if (!Compiled(v, "vertex") || !Compiled(f, "fragment"))
        return 1;
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "bench_glreference: the shader pair does not link\n");
        return 1;
    }
    glUseProgram(program);

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    glViewport(0, 0, dw, dh);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    SDL_GL_SwapWindow(window);

    glDeleteProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return pixel[3] == 255 ? 0 : 1;
}
